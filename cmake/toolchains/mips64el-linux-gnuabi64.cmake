# 64-bit little-endian MIPS Linux (Debian mips64el), under qemu.
set(MOXTRU_DEBIAN_ARCH mips64el)
set(MOXTRU_PROCESSOR mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

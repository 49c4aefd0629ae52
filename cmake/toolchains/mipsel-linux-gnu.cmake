# 32-bit little-endian MIPS Linux (Debian mipsel), under qemu.
set(MOXTRU_DEBIAN_ARCH mipsel)
set(MOXTRU_PROCESSOR mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

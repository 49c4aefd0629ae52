# 32-bit little-endian MIPS Linux (Debian mipsel), under qemu.
set(MOXTRU_TRIPLET mipsel-linux-gnu)
set(MOXTRU_PROCESSOR mipsel)
set(MOXTRU_DEBIAN_ARCH mipsel)
set(MOXTRU_QEMU qemu-mipsel-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# 64-bit little-endian POWER Linux (Debian ppc64el), under qemu.
set(MOXTRU_TRIPLET powerpc64le-linux-gnu)
set(MOXTRU_PROCESSOR ppc64le)
set(MOXTRU_DEBIAN_ARCH ppc64el)
set(MOXTRU_QEMU qemu-ppc64le-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

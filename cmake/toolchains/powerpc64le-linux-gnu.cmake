# 64-bit little-endian POWER Linux (Debian ppc64el), under qemu.
set(MOXTRU_DEBIAN_ARCH ppc64el)
set(MOXTRU_PROCESSOR ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# 32-bit ARM Linux, soft-float calling convention (Debian armel), under qemu.
set(MOXTRU_TRIPLET arm-linux-gnueabi)
set(MOXTRU_PROCESSOR arm)
set(MOXTRU_DEBIAN_ARCH armel)
set(MOXTRU_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

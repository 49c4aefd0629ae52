# 32-bit ARM Linux, soft-float calling convention (Debian armel), under qemu.
set(MOXTRU_DEBIAN_ARCH armel)
set(MOXTRU_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

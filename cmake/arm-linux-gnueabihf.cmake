# 32-bit ARM Linux with hardware floating point (Debian armhf), under qemu.
set(MOXTRU_TRIPLET arm-linux-gnueabihf)
set(MOXTRU_PROCESSOR arm)
set(MOXTRU_DEBIAN_ARCH armhf)
set(MOXTRU_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

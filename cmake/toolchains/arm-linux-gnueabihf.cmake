# 32-bit ARM Linux with hardware floating point (Debian armhf), under qemu.
set(MOXTRU_DEBIAN_ARCH armhf)
set(MOXTRU_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

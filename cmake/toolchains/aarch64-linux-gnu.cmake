# 64-bit ARM Linux (Debian arm64), under qemu.
set(MOXTRU_DEBIAN_ARCH arm64)
set(MOXTRU_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

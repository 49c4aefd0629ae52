# 64-bit ARM Linux (Debian arm64), under qemu.
set(MOXTRU_TRIPLET aarch64-linux-gnu)
set(MOXTRU_PROCESSOR aarch64)
set(MOXTRU_DEBIAN_ARCH arm64)
set(MOXTRU_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

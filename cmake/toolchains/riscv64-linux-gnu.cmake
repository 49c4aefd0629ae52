# 64-bit RISC-V Linux (Debian riscv64), under qemu.
set(MOXTRU_DEBIAN_ARCH riscv64)
set(MOXTRU_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# 64-bit little-endian MIPS Linux (Debian mips64el), under qemu.
set(MOXTRU_TRIPLET mips64el-linux-gnuabi64)
set(MOXTRU_PROCESSOR mips64el)
set(MOXTRU_DEBIAN_ARCH mips64el)
set(MOXTRU_QEMU qemu-mips64el-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

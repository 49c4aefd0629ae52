# 64-bit big-endian IBM Z Linux (Debian s390x), under qemu.
set(MOXTRU_TRIPLET s390x-linux-gnu)
set(MOXTRU_PROCESSOR s390x)
set(MOXTRU_DEBIAN_ARCH s390x)
set(MOXTRU_QEMU qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

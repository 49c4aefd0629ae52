# 64-bit big-endian IBM Z Linux (Debian s390x), under qemu.
set(MOXTRU_DEBIAN_ARCH s390x)
set(MOXTRU_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

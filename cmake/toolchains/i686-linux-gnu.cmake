# 32-bit x86 Linux (Debian i386). This machine runs its programs itself, with the
# 32-bit C and C++ run-time of its own architecture's libc6-i386 and lib32stdc++6.
set(MOXTRU_DEBIAN_ARCH i386)
set(MOXTRU_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# 64-bit ARM Linux with Debian's cross compiler. The target's run-time
# libraries, GoogleTest and libfaketime come from Debian's arm64 packages
# (multiarch); the programs run under qemu-user, through binfmt_misc.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_OBJCOPY aarch64-linux-gnu-objcopy)
set(CMAKE_STRIP aarch64-linux-gnu-strip)

# Without -L: the multiarch C library goes with its own loader, which the
# kernel names in the program; the cross sysroot's loader with it makes a
# forked child spin.
find_program(MOXTRU_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${MOXTRU_QEMU_AARCH64})

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)

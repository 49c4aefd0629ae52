# DOS on a 386 or later: a real-mode program in one 64 KiB segment (a .COM),
# built with clang's 16-bit code generation and linked with ld.lld through
# the DOS host's own linker script. The 32-bit compiler run-time library is
# never linked: its code is not built for real mode. Header-only parts of
# libstdc++ come from Debian's 32-bit packages (lib32stdc++-12-dev,
# libc6-dev-i386).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(MOXTRU_DOS ON)

find_program(MOXTRU_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14 REQUIRED)
find_program(MOXTRU_LLD NAMES ld.lld ld.lld-16 ld.lld-15 ld.lld-14 REQUIRED)
find_program(MOXTRU_OBJCOPY NAMES llvm-objcopy objcopy REQUIRED)
set(CMAKE_CXX_COMPILER ${MOXTRU_CLANGXX})
set(CMAKE_CXX_COMPILER_TARGET i386-pc-linux-gnu)
set(CMAKE_OBJCOPY ${MOXTRU_OBJCOPY})

# The compiler's checks compile; there is nothing yet to link them with.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# __MSDOS__ selects the DOS host's types in host/host.h.
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti \
-fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pic -fno-stack-protector -D__MSDOS__")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -static -fuse-ld=${MOXTRU_LLD} -Wl,--no-dynamic-linker")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

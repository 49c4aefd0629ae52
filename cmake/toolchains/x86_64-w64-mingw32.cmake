# 64-bit Windows with Debian's MinGW-w64, the posix thread model (the win32
# model lacks std::mutex, which GoogleTest needs). Programs are linked
# statically, so they import only KERNEL32 and the C run-time every Windows
# has, and run here under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Wine, headless, with a prefix of its own under the build tree and nothing
# written into the home directory; a start that Wine itself did not make
# is made again (tests/support/wine-start).
find_program(MOXTRU_WINE NAMES wine64 wine REQUIRED
             PATHS /usr/lib/wine /usr/bin NO_CMAKE_FIND_ROOT_PATH)
set(MOXTRU_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEDEBUG=-all WINEPREFIX=${MOXTRU_WINE_PREFIX} WINEDLLOVERRIDES=winemenubuilder.exe=d
        MOXTRU_START_TALLY=${CMAKE_BINARY_DIR}/emulator-restarts.txt
        ${CMAKE_CURRENT_LIST_DIR}/../../tests/support/wine-start ${MOXTRU_WINE})

# Linux on another processor, with Debian's cross compiler g++-TRIPLET,
# which brings the target's C and C++ libraries under /usr/TRIPLET. No
# package of the target's architecture is installed (no multiarch).
# Programs run under qemu-user with that directory as their library prefix:
# started by CMake through the emulator below, and started by a test itself
# through binfmt_misc, QEMU_LD_PREFIX being handed down to them.
# Each target's file sets MOXTRU_DEBIAN_ARCH and MOXTRU_PROCESSOR and
# includes this one, which takes the triplet and the emulator from the
# architecture's line in linux-architectures.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/linux-architectures MOXTRU_ARCHITECTURE
     REGEX "^${MOXTRU_DEBIAN_ARCH}[ \t]")
if(NOT MOXTRU_ARCHITECTURE)
  message(FATAL_ERROR "${MOXTRU_DEBIAN_ARCH} is not in ${CMAKE_CURRENT_LIST_DIR}/linux-architectures")
endif()
string(REGEX REPLACE "[ \t]+" ";" MOXTRU_ARCHITECTURE "${MOXTRU_ARCHITECTURE}")
list(GET MOXTRU_ARCHITECTURE 1 MOXTRU_TRIPLET)
list(GET MOXTRU_ARCHITECTURE 2 MOXTRU_QEMU)
# Empty where this machine runs the target's programs itself.
if(MOXTRU_QEMU STREQUAL "-")
  set(MOXTRU_QEMU "")
else()
  set(MOXTRU_QEMU qemu-${MOXTRU_QEMU}-static)
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${MOXTRU_PROCESSOR})
set(CMAKE_LIBRARY_ARCHITECTURE ${MOXTRU_TRIPLET})

# The build's compiler, g++ unless MOXTRU_CROSS_CLANG asks for clang with the
# same libraries.
if(MOXTRU_CROSS_CLANG)
  set(CMAKE_C_COMPILER clang)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_C_COMPILER_TARGET ${MOXTRU_TRIPLET})
  set(CMAKE_CXX_COMPILER_TARGET ${MOXTRU_TRIPLET})
else()
  set(CMAKE_C_COMPILER ${MOXTRU_TRIPLET}-gcc)
  set(CMAKE_CXX_COMPILER ${MOXTRU_TRIPLET}-g++)
endif()
set(CMAKE_OBJCOPY ${MOXTRU_TRIPLET}-objcopy)
set(CMAKE_OBJDUMP ${MOXTRU_TRIPLET}-objdump)
set(CMAKE_STRIP ${MOXTRU_TRIPLET}-strip)

set(CMAKE_FIND_ROOT_PATH /usr/${MOXTRU_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# What a program of the target needs in its environment to run here.
if(MOXTRU_QEMU)
  find_program(MOXTRU_QEMU_PROGRAM ${MOXTRU_QEMU} REQUIRED)
  set(MOXTRU_TARGET_ENVIRONMENT QEMU_LD_PREFIX=/usr/${MOXTRU_TRIPLET})
  set(CMAKE_CROSSCOMPILING_EMULATOR env ${MOXTRU_TARGET_ENVIRONMENT} ${MOXTRU_QEMU_PROGRAM})
endif()

set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${MOXTRU_DEBIAN_ARCH})

# The DOS build (toolchain cmake/toolchains/i386-dos.cmake): every program is an ELF
# linked through host/dos/com.ld and turned into a .COM; the start routine,
# the C functions and the interrupt calls (host/dos/runtime/, whose header
# dos.h includes nothing of the host's) lie beneath the DOS host, and every
# DOS program's.
set(MOXTRU_DOS_SCRIPT ${PROJECT_SOURCE_DIR}/host/dos/com.ld)
moxtru_library(moxtru_dos_runtime host/dos/runtime/start.cpp host/dos/runtime/cfunctions.cpp
               host/dos/runtime/interrupts.cpp)
target_link_libraries(moxtru_host PUBLIC moxtru_dos_runtime)

# Links target (already added with its main) as a DOS program and makes
# COM_NAME.COM of it next to it, with a map of where everything went.
function(moxtru_dos_program target com_name)
  target_link_libraries(${target} PRIVATE moxtru_dos_runtime)
  target_link_options(${target} PRIVATE -Wl,-T,${MOXTRU_DOS_SCRIPT} -Wl,--build-id=none
                      -Wl,-Map,$<TARGET_FILE:${target}>.map)
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${MOXTRU_DOS_SCRIPT})
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${target}>
                             ${CMAKE_CURRENT_BINARY_DIR}/${com_name}.COM
                     BYPRODUCTS ${CMAKE_CURRENT_BINARY_DIR}/${com_name}.COM)
endfunction()

moxtru_dos_program(moxtru MOXTRU)

# The DOS host's own tests, a DOS program of their own, run in DOSBox.
add_executable(dostest tests/host/dos/main.cpp tests/host/dos/runtime_test.cpp
               tests/host/dos/command_tail_test.cpp tests/host/dos/files_test.cpp
               tests/host/dos/services_test.cpp tests/host/dos/country_test.cpp
               tests/host/dos/console_test.cpp)
target_compile_options(dostest PRIVATE ${MOXTRU_WARNINGS})
target_link_libraries(dostest PRIVATE moxtru_host)
moxtru_dos_program(dostest DOSTEST)

enable_testing()
add_test(NAME Dos.HostTestsInDosBox
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/host/dos/dosbox-run
                 ${CMAKE_CURRENT_BINARY_DIR}/DOSTEST.COM ${CMAKE_CURRENT_BINARY_DIR}/MOXTRU.COM
                 ${PROJECT_VERSION})
set_tests_properties(Dos.HostTestsInDosBox PROPERTIES TIMEOUT 180)

# The link refuses a program that leaves its stack too little of the segment.
separate_arguments(MOXTRU_DOS_TEST_FLAGS UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
add_test(NAME Dos.LinkRefusesAProgramPastItsSegment
         COMMAND ${CMAKE_CXX_COMPILER} --target=${CMAKE_CXX_COMPILER_TARGET} ${MOXTRU_DOS_TEST_FLAGS}
                 -std=c++20 -nostdlib -static -fuse-ld=${MOXTRU_LLD} -Wl,-T,${MOXTRU_DOS_SCRIPT}
                 ${PROJECT_SOURCE_DIR}/tests/host/dos/too_big.cpp
                 -o ${CMAKE_CURRENT_BINARY_DIR}/too_big.elf)
set_tests_properties(Dos.LinkRefusesAProgramPastItsSegment PROPERTIES
                     PASS_REGULAR_EXPRESSION "no longer fits its 64 KiB segment")

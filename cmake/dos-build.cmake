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

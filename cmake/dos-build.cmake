# The DOS build (toolchain cmake/i386-dos.cmake): every program is an ELF
# linked through host/dos/com.ld and turned into a .COM; the start routine,
# the C functions and the interrupt calls are the DOS host's own.
set(MOXTRU_DOS_SCRIPT ${PROJECT_SOURCE_DIR}/host/dos/com.ld)
moxtru_library(moxtru_dos_runtime host/dos/start.cpp host/dos/cfunctions.cpp
               host/dos/interrupts.cpp)

# Links target (already added with its main) as a DOS program and makes
# COM_NAME.COM of it next to it.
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

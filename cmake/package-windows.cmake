# The zip for Windows operators: the program, and the texts beside it with
# CR LF line ends so that Notepad and type show them as they are.
set(MOXTRU_WINDOWS_TEXTS)
function(moxtru_windows_text output input)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output}
                             -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
                     DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
                     WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set(MOXTRU_WINDOWS_TEXTS ${MOXTRU_WINDOWS_TEXTS} ${CMAKE_CURRENT_BINARY_DIR}/${output}
      PARENT_SCOPE)
endfunction()
# The README and the manual of the Windows program, in plain ASCII, which
# every code page shows alike.
configure_file(doc/windows/README.txt.in windows-README.txt @ONLY)
configure_file(doc/windows/moxtru-manual.txt.in windows-manual.txt @ONLY)
moxtru_windows_text(README.txt ${CMAKE_CURRENT_BINARY_DIR}/windows-README.txt)
moxtru_windows_text(moxtru-manual.txt ${CMAKE_CURRENT_BINARY_DIR}/windows-manual.txt)
moxtru_windows_text(LICENSE.txt ${PROJECT_SOURCE_DIR}/LICENSE)
add_custom_target(windows_texts ALL DEPENDS ${MOXTRU_WINDOWS_TEXTS})

install(TARGETS moxtru RUNTIME DESTINATION .)
install(FILES ${MOXTRU_WINDOWS_TEXTS} DESTINATION .)
install(FILES sample/activity.log sample/activity.report DESTINATION examples)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME moxtru-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package-zip.cmake)

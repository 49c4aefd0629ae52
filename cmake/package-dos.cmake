# The zip for DOS operators: MOXTRU.COM, README.TXT, MANUAL.TXT and
# LICENSE.TXT (code page 437 text with CR LF line ends) and the sample under EXAMPLES\, every
# name 8.3 and at the zip's top, to be unpacked into a directory such as
# C:\MOXTRU.
set(MOXTRU_DOS_TEXTS)
configure_file(LICENSE license.plain COPYONLY)
foreach(text readme manual license)
  string(TOUPPER ${text} name)
  if(NOT text STREQUAL license)
    configure_file(doc/dos/${text}.txt.in ${text}.plain @ONLY)
  endif()
  add_custom_command(OUTPUT ${name}.TXT
                     COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_BINARY_DIR}/${text}.plain
                             -DOUTPUT=${name}.TXT -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
                     DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${text}.plain
                             ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
                     WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  list(APPEND MOXTRU_DOS_TEXTS ${CMAKE_CURRENT_BINARY_DIR}/${name}.TXT)
endforeach()
add_custom_target(dos_texts ALL DEPENDS ${MOXTRU_DOS_TEXTS})

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/MOXTRU.COM ${MOXTRU_DOS_TEXTS} DESTINATION .)
install(FILES sample/activity.log DESTINATION EXAMPLES RENAME ACTIVITY.LOG)
install(FILES sample/activity.report DESTINATION EXAMPLES RENAME ACTIVITY.REP)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME moxtru-${PROJECT_VERSION}-dos)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package-zip.cmake)

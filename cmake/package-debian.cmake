# The Debian package: the program, its manual page, the documents and the
# examples where Debian keeps them.
install(TARGETS moxtru RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/moxtru.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The licence is in the copyright file, in Debian's machine-readable form.
install(FILES README.md debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The pages the README names, where its links find them: doc/ beside it.
install(FILES doc/running.md doc/windows.md doc/dos.md doc/architectures.md doc/performance.md
              doc/performance.svg doc/design.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)
install(FILES debian/moxtru.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME moxtru)
install(FILES sample/activity.log sample/activity.report doc/examples/moxtru-report.service
              doc/examples/moxtru-report.timer doc/examples/moxtru-report
              doc/examples/moxtru-report.logrotate
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES doc/completion/moxtru DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT "The MOXTRU developers <moxtru@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "recent file activity report for file-transfer hosts")
# The summary is the synopsis line; CPack indents this extended text.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "moxtru reads a file-transfer host's activity log, one upload or download a
line in fixed columns, finds the first event of the day a given number of
days before today and writes it and every later event into a report for
the host to show to its callers: a framed title, coloured rows in the
host's display codes and a trailer, as code page 437 text.

It is meant to run unattended from scheduled jobs: every outcome shows in
its exit status, and the log is never changed.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CMAKE_CROSSCOMPILING)
  # dpkg-shlibdeps cannot see another architecture's libraries: the
  # dependencies come from the program's own needs, read when it is packed.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_MOXTRU_OBJDUMP ${CMAKE_OBJDUMP})
  set(CPACK_MOXTRU_PROGRAM ${PROJECT_BINARY_DIR}/moxtru)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package-depends.cmake)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# The RPM build file: the version from here, and the changelog from Debian's, each
# entry as "* Day Mon DD YYYY maintainer - version" with its items.
file(STRINGS debian/changelog MOXTRU_CHANGELOG_LINES)
set(MOXTRU_RPM_CHANGELOG "")
foreach(line IN LISTS MOXTRU_CHANGELOG_LINES)
  if(line MATCHES "^moxtru \\(([^)]+)\\)")
    set(MOXTRU_ENTRY_VERSION ${CMAKE_MATCH_1})
    set(MOXTRU_ENTRY_ITEMS "")
  elseif(line MATCHES "^ -- (.+)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    string(APPEND MOXTRU_RPM_CHANGELOG "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} "
                  "${CMAKE_MATCH_5} ${CMAKE_MATCH_1} - ${MOXTRU_ENTRY_VERSION}-1\n"
                  "${MOXTRU_ENTRY_ITEMS}\n")
  elseif(line MATCHES "^  [*] (.*)")
    string(APPEND MOXTRU_ENTRY_ITEMS "- ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^    (.*)")
    string(APPEND MOXTRU_ENTRY_ITEMS "  ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
string(STRIP "${MOXTRU_RPM_CHANGELOG}" MOXTRU_RPM_CHANGELOG)
# A per cent sign in the text is no macro.
string(REPLACE "%" "%%" MOXTRU_RPM_CHANGELOG "${MOXTRU_RPM_CHANGELOG}")
# rpmbuild and rpmlint know their build file by its ending.
configure_file(rpm/moxtru-rpm.in moxtru.spec @ONLY)

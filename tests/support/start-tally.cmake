# After the Windows end-to-end suite: how many runs it started again because
# Wine had not started them (status 1 before the program's first line, and
# nothing written), and which.
if(EXISTS ${TALLY})
  file(STRINGS ${TALLY} restarts)
else()
  set(restarts "")
endif()
list(LENGTH restarts count)
message(STATUS "Runs that Wine did not start, started again: ${count}")
foreach(restart IN LISTS restarts)
  message(STATUS "  ${restart}")
endforeach()

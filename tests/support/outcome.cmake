# What the planted-fault checks share: one outcome held to what was
# expected. WHAT names the step ("the check", "the configure"); an empty
# EXPECTED means it must pass, any other that it must fail with output
# matching EXPECTED. What is wrong is added to failures in the caller's
# scope.
function(judge_outcome case what expected failed output)
  if(expected STREQUAL "" AND failed)
    string(APPEND failures "${case}: ${what} fails:\n${output}\n")
  elseif(NOT expected STREQUAL "" AND NOT failed)
    string(APPEND failures "${case}: ${what} passes\n")
  elseif(NOT expected STREQUAL "" AND NOT output MATCHES "${expected}")
    string(APPEND failures "${case}: ${what} does not say \"${expected}\":\n${output}\n")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

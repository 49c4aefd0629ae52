# cmake -DSOURCE=DIR -DWORK=DIR -DGENERATOR=NAME -DCOMPILER=PATH -P missing_build_test.cmake
#
# An end-to-end build that runs another build's programs stops at its
# configure, saying which build to make first, when those programs are not
# there; with them there it configures.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../support/outcome.cmake)
set(failures "")

# Configures the project in a fresh folder with the cache entries ARGN,
# after running CODE (which may make files under ${dir}): the configure
# must fail saying EXPECTED, or pass where EXPECTED is empty.
function(configure case expected code)
  set(dir ${WORK}/${case})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  cmake_language(EVAL CODE "${code}")
  list(TRANSFORM ARGN REPLACE "@dir@" ${dir})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${dir}/build -G ${GENERATOR}
                          -DCMAKE_CXX_COMPILER=${COMPILER} ${ARGN}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
  judge_outcome(${case} "the configure" "${expected}" "${failed}" "${output}")
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

set(windows "run cmake --workflow --preset windows first")
configure(windows_not_built "No [^ ]*/windows/moxtru.exe .*${windows}" ""
          -DMOXTRU_E2E_PROGRAM=@dir@/windows/moxtru.exe -DMOXTRU_E2E_LAUNCHER=@dir@/windows/wine-run)
configure(windows_without_launcher "No [^ ]*/windows/wine-run .*${windows}" [[
  file(WRITE ${dir}/windows/moxtru.exe "")
]] -DMOXTRU_E2E_PROGRAM=@dir@/windows/moxtru.exe -DMOXTRU_E2E_LAUNCHER=@dir@/windows/wine-run)
configure(windows_built "" [[
  file(WRITE ${dir}/windows/moxtru.exe "")
  file(WRITE ${dir}/windows/wine-run "")
]] -DMOXTRU_E2E_PROGRAM=@dir@/windows/moxtru.exe -DMOXTRU_E2E_LAUNCHER=@dir@/windows/wine-run)
configure(dos_not_built "No DOS build in [^ ]*/dos: run cmake --workflow --preset dos first" ""
          -DMOXTRU_DOS_BUILD=@dir@/dos)

if(failures)
  message(FATAL_ERROR "${failures}")
endif()

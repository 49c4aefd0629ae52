# cmake -DCHECK=fuzz/targets.cmake -DWORK=DIR -P planted_targets_test.cmake
#
# The fuzz target list follows the folders of seeds: each fault planted in
# a small fuzz folder of two targets stops it with its own message, and a
# target added whole, source and seeds, is listed.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../support/outcome.cmake)
set(failures "")

# A fuzz folder of targets alpha and beta, changed by CODE (which edits the
# files under ${dir}), checked in a fresh process: the check must fail with
# a message matching EXPECTED, or, where EXPECTED is empty, pass and list
# LISTED.
function(plant case expected listed code)
  set(dir ${WORK}/${case})
  file(REMOVE_RECURSE ${dir})
  foreach(name alpha beta)
    file(WRITE ${dir}/fuzz_${name}.cpp "")
    file(WRITE ${dir}/corpus/${name}/seed "${name}\n")
  endforeach()
  file(WRITE ${dir}/replay.cpp "")
  cmake_language(EVAL CODE "${code}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DFUZZ_DIR=${dir} -P ${CHECK}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  judge_outcome(${case} "the check" "${expected}" "${failed}" "${output}")
  if(expected STREQUAL "" AND NOT failed AND NOT output MATCHES "fuzz targets: ${listed}\n")
    string(APPEND failures "${case}: the check does not list ${listed}:\n${output}\n")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

plant(unchanged "" "alpha;beta" "")
plant(target_added_whole "" "alpha;beta;gamma" [[
  file(WRITE ${dir}/fuzz_gamma.cpp "")
  file(WRITE ${dir}/corpus/gamma/seed "gamma\n")
]])
plant(source_without_seeds "fuzz_gamma.cpp has no seeds in corpus/gamma" "" [[
  file(WRITE ${dir}/fuzz_gamma.cpp "")
]])
plant(empty_seed_folder "fuzz_beta.cpp has no seeds in corpus/beta" "" [[
  file(REMOVE ${dir}/corpus/beta/seed)
]])
plant(seeds_without_source "corpus/gamma has no target fuzz_gamma.cpp" "" [[
  file(WRITE ${dir}/corpus/gamma/seed "gamma\n")
]])
plant(source_removed "corpus/alpha has no target fuzz_alpha.cpp" "" [[
  file(REMOVE ${dir}/fuzz_alpha.cpp)
]])
plant(every_fault_at_once "fuzz_gamma.cpp has no seeds.*corpus/delta has no target" "" [[
  file(WRITE ${dir}/fuzz_gamma.cpp "")
  file(WRITE ${dir}/corpus/delta/seed "delta\n")
]])
plant(no_target "no fuzz_NAME.cpp at all" "" [[
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir}/corpus)
]])

if(failures)
  message(FATAL_ERROR "${failures}")
endif()

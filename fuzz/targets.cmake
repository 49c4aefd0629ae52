# The fuzz targets are the folders of fuzz/corpus: a target NAME is built
# from fuzz/fuzz_NAME.cpp, fuzzed from the seeds in fuzz/corpus/NAME and
# replayed from them by the tests, so that no target can be fuzzed and not
# replayed or the reverse.
#
# moxtru_fuzz_targets(DIR RESULT) sets RESULT to the names found in DIR (the
# fuzz folder), and stops with every fault found: a source with no seeds, or
# a folder of seeds with no source. As a script it checks DIR alone:
#   cmake -DFUZZ_DIR=DIR -P targets.cmake

function(moxtru_fuzz_targets dir result)
  # A new target's folder or source is seen at the next build.
  set(watch CONFIGURE_DEPENDS)
  if(CMAKE_SCRIPT_MODE_FILE)
    set(watch "")
  endif()
  file(GLOB corpora ${watch} LIST_DIRECTORIES true RELATIVE ${dir}/corpus ${dir}/corpus/*)
  file(GLOB sources ${watch} RELATIVE ${dir} ${dir}/fuzz_*.cpp)
  set(names "")
  set(faults "")
  foreach(source ${sources})
    string(REGEX REPLACE "^fuzz_(.*)[.]cpp$" "\\1" name ${source})
    file(GLOB seeds LIST_DIRECTORIES false ${dir}/corpus/${name}/*)
    if(NOT IS_DIRECTORY ${dir}/corpus/${name} OR NOT seeds)
      string(APPEND faults "  ${source} has no seeds in corpus/${name}\n")
    endif()
    list(APPEND names ${name})
  endforeach()
  foreach(corpus ${corpora})
    if(NOT EXISTS ${dir}/fuzz_${corpus}.cpp)
      string(APPEND faults "  corpus/${corpus} has no target fuzz_${corpus}.cpp\n")
    endif()
  endforeach()
  if(NOT names)
    string(APPEND faults "  no fuzz_NAME.cpp at all\n")
  endif()
  if(faults)
    message(FATAL_ERROR "The fuzz targets in ${dir} do not match their seeds:\n${faults}")
  endif()
  list(SORT names)
  set(${result} ${names} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
  moxtru_fuzz_targets(${FUZZ_DIR} names)
  message(STATUS "fuzz targets: ${names}")
endif()

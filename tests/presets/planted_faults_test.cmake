# cmake -DPRESETS=CMakePresets.json -DARCHITECTURES=linux-architectures -DWORK=DIR -P planted_faults_test.cmake
#
# architectures_test.cmake finds each fault planted in a copy of the real
# presets, list and toolchain files, and passes the copy left as it is.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../support/outcome.cmake)
set(check ${CMAKE_CURRENT_LIST_DIR}/architectures_test.cmake)
get_filename_component(toolchains ${ARCHITECTURES} DIRECTORY)
file(READ ${PRESETS} original_presets)
file(READ ${ARCHITECTURES} original_list)
file(GLOB toolchain_files ${toolchains}/*.cmake)
set(failures "")

# The index of the preset NAME among the presets of KIND.
function(index_of kind name result)
  string(JSON count LENGTH "${presets}" ${kind})
  set(i 0)
  while(i LESS count)
    string(JSON found GET "${presets}" ${kind} ${i} name)
    if(found STREQUAL name)
      set(${result} ${i} PARENT_SCOPE)
      return()
    endif()
    math(EXPR i "${i} + 1")
  endwhile()
  message(FATAL_ERROR "no ${kind} preset ${name} to plant a fault in")
endfunction()

# Runs the check on a copy changed by CODE (which edits the variables
# presets and list, or the copied toolchain files under ${copy}); it must
# fail with a message matching EXPECTED, or pass where EXPECTED is empty.
function(plant case expected code)
  set(copy ${WORK}/${case})
  file(REMOVE_RECURSE ${copy})
  file(COPY ${toolchain_files} DESTINATION ${copy})
  set(presets "${original_presets}")
  set(list "${original_list}")
  cmake_language(EVAL CODE "${code}")
  file(WRITE ${copy}/CMakePresets.json "${presets}")
  file(WRITE ${copy}/linux-architectures "${list}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DPRESETS=${copy}/CMakePresets.json
                          -DARCHITECTURES=${copy}/linux-architectures -P ${check}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  judge_outcome(${case} "the check" "${expected}" "${failed}" "${output}")
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

plant(unchanged "" "")
plant(no_test_preset "armhf has no test preset" [[
  index_of(testPresets armhf i)
  string(JSON presets REMOVE "${presets}" testPresets ${i})
]])
plant(build_of_another "build preset mipsel configures mips64el, not mipsel" [[
  index_of(buildPresets mipsel i)
  string(JSON presets SET "${presets}" buildPresets ${i} configurePreset "\"mips64el\"")
]])
plant(workflow_of_another "workflow preset i386 does not configure, build and test i386" [[
  index_of(workflowPresets i386 i)
  string(JSON presets SET "${presets}" workflowPresets ${i} steps 2 name "\"release\"")
]])
plant(wrong_toolchain "configure preset arm64: toolchain file [^ ]*/riscv64-linux-gnu.cmake, not [^ ]*/aarch64-linux-gnu.cmake" [[
  index_of(configurePresets arm64 i)
  string(JSON presets SET "${presets}" configurePresets ${i} toolchainFile
         "\"\${sourceDir}/cmake/toolchains/riscv64-linux-gnu.cmake\"")
]])
plant(variant_on_wrong_toolchain "configure preset riscv64-clang: toolchain file [^ ]*/aarch64-linux-gnu.cmake" [[
  index_of(configurePresets riscv64-clang i)
  string(JSON presets SET "${presets}" configurePresets ${i} toolchainFile
         "\"\${sourceDir}/cmake/toolchains/aarch64-linux-gnu.cmake\"")
]])
plant(not_cross "configure preset ppc64el does not inherit linux-cross" [[
  index_of(configurePresets ppc64el i)
  string(JSON presets SET "${presets}" configurePresets ${i} inherits "\"optimised\"")
]])
plant(architecture_not_listed "configure preset s390x: s390x is not in the list of architectures" [[
  string(REGEX REPLACE "\ns390x [^\n]*" "" list "${list}")
]])
plant(listed_without_presets "loong64 has no configure preset.*loong64 has no build preset.*loong64 has no test preset.*loong64 has no workflow preset" [[
  string(APPEND list "loong64 loongarch64-linux-gnu loongarch64\n")
]])
plant(toolchain_names_another "arm-linux-gnueabi.cmake does not set MOXTRU_DEBIAN_ARCH to armel" [[
  file(READ ${copy}/arm-linux-gnueabi.cmake text)
  string(REPLACE "MOXTRU_DEBIAN_ARCH armel" "MOXTRU_DEBIAN_ARCH armhf" text "${text}")
  file(WRITE ${copy}/arm-linux-gnueabi.cmake "${text}")
]])

if(failures)
  message(FATAL_ERROR "${failures}")
endif()

# Read by cpack for a cross build, whose target libraries dpkg-shlibdeps
# cannot see without multiarch: the package's Depends from the program
# itself. Each library it needs gives its package, at the highest symbol
# version the program takes from it, which any version of that package
# from then on provides.
cmake_policy(SET CMP0057 NEW)
if(NOT CPACK_GENERATOR STREQUAL "DEB" OR NOT CPACK_MOXTRU_OBJDUMP)
  return()
endif()
execute_process(COMMAND ${CPACK_MOXTRU_OBJDUMP} -p -T ${CPACK_MOXTRU_PROGRAM}
                OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${CPACK_MOXTRU_OBJDUMP} cannot read ${CPACK_MOXTRU_PROGRAM}")
endif()

# The highest version of the symbols named PREFIX<version> in the program,
# or none.
function(moxtru_highest_version prefix result)
  string(REGEX MATCHALL "${prefix}[0-9]+(\\.[0-9]+)*" names "${dump}")
  set(highest "")
  foreach(name ${names})
    string(REPLACE "${prefix}" "" version "${name}")
    if(highest STREQUAL "" OR version VERSION_GREATER highest)
      set(highest ${version})
    endif()
  endforeach()
  set(${result} "${highest}" PARENT_SCOPE)
endfunction()

string(REGEX MATCHALL "NEEDED +[^\n ]+" needed "${dump}")
set(depends "")
set(packages "")
foreach(entry ${needed})
  string(REGEX REPLACE "NEEDED +" "" library "${entry}")
  if(library MATCHES "^(libc\\.so\\.6|libm\\.so\\.6|ld[.-].*)$")
    set(package libc6)
    set(prefix GLIBC_)
  elseif(library STREQUAL "libgcc_s.so.1")
    set(package libgcc-s1)
    set(prefix GCC_)
  elseif(library STREQUAL "libstdc++.so.6")
    set(package libstdc++6)
    set(prefix GLIBCXX_)
  else()
    message(FATAL_ERROR "no package is known for ${library}, which the program needs")
  endif()
  if(NOT package IN_LIST packages)
    moxtru_highest_version(${prefix} version)
    list(APPEND packages ${package})
    # A library the program takes no versioned symbol from: any version.
    if(version STREQUAL "")
      list(APPEND depends "${package}")
    else()
      list(APPEND depends "${package} (>= ${version})")
    endif()
  endif()
endforeach()
list(SORT depends)
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

# The compiler and linker flags Debian builds its packages with, as
# dpkg-buildflags gives them (hardening: fortified functions, stack
# protector, read-only relocations, ...), added to the build's own flags, so
# the packages made from this build are hardened as Debian's are and the tests
# run what is shipped. Off with -DBROVIA_DPKG_BUILDFLAGS=OFF, and left out of
# sanitizer builds, whose flags are their own.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
set(_brovia_dpkg_default OFF)
if(DPKG_BUILDFLAGS AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(_brovia_dpkg_default ON)
endif()
option(BROVIA_DPKG_BUILDFLAGS "Add the flags of dpkg-buildflags (hardening) to the build" ${_brovia_dpkg_default})

if(BROVIA_DPKG_BUILDFLAGS AND DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    # From the source folder, so that the debug information's paths are
    # relative to it (-ffile-prefix-map), as in a Debian package build.
    execute_process(COMMAND ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE dpkg_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
  endforeach()
  string(APPEND CMAKE_CXX_FLAGS " ${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS}")
  foreach(kind EXE SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${dpkg_LDFLAGS}")
  endforeach()
  message(STATUS "Flags of dpkg-buildflags added: ${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS} ${dpkg_LDFLAGS}")
endif()

# The installed libraries (filelist_core, filelist_model, filelist_widgets), each built from one set
# of object files:
#
#   <name>_objects  the compiled sources: position-independent, hidden
#                   visibility, the public API marked <MACRO>_EXPORT
#   <name>          static library (lib<output>.a); what the project's own
#                   programs, tests and benchmarks link, internals included
#   <name>_shared   shared library (lib<output>.so.<SOVERSION>), built with
#                   BROVIA_SHARED_LIBS; exports the marked API and nothing else
#
# So the shared libraries export the same symbols whatever else is built
# (tests, benchmarks, the explorer), and tests reach internals through the
# static library instead of through exports.

# The SONAME: 0.x releases may break the interface at every minor version
# (see the CMake package's version file), so until 1.0 the SONAME carries
# major and minor (libfilelist-core.so.0.4); from 1.0 on the major alone.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(FILELIST_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
else()
  set(FILELIST_SOVERSION ${PROJECT_VERSION_MAJOR})
endif()

# brovia_library(<name> EXPORT_NAME <name> OUTPUT_NAME <name>
#                SOURCES <files...> [LINK <libraries...>])
#
# LINK names what the library's interface needs; a library of this project
# in it (filelist_core) stands for its static library in <name> and its shared one
# in <name>_shared.
function(brovia_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXPORT_NAME;OUTPUT_NAME" "SOURCES;LINK")

  add_library(${name}_objects OBJECT ${arg_SOURCES})
  set_target_properties(${name}_objects PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  # In the build tree headers are found from the source root
  # ("filelist/core/...").
  target_include_directories(${name}_objects PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_features(${name}_objects PUBLIC cxx_std_20)
  set(object_links)
  foreach(library IN LISTS arg_LINK)
    if(TARGET ${library}_objects)
      list(APPEND object_links ${library}_objects)
    else()
      list(APPEND object_links ${library})
    endif()
  endforeach()
  target_link_libraries(${name}_objects PUBLIC ${object_links})

  set(variants ${name})
  add_library(${name} STATIC $<TARGET_OBJECTS:${name}_objects>)
  if(BROVIA_SHARED_LIBS)
    list(APPEND variants ${name}_shared)
    add_library(${name}_shared SHARED $<TARGET_OBJECTS:${name}_objects>)
    # Each part finds the parts below it beside itself wherever they are
    # installed (a program's or plugin's RUNPATH does not reach the
    # libraries its libraries need).
    set_target_properties(${name}_shared PROPERTIES
      VERSION ${PROJECT_VERSION}
      SOVERSION ${FILELIST_SOVERSION}
      INSTALL_RPATH "$ORIGIN")
    # Every symbol the library uses is found in the libraries it names, so a
    # program never meets an unresolved one at load time.
    target_link_options(${name}_shared PRIVATE LINKER:-z,defs)
  endif()

  foreach(variant IN LISTS variants)
    set_target_properties(${variant} PROPERTIES
      EXPORT_NAME ${arg_EXPORT_NAME}
      OUTPUT_NAME ${arg_OUTPUT_NAME}
      AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    # What a program that links the library needs: C++20 (the headers use
    # it), the include folder and the libraries below. Installed, everything
    # lies under include/filelist/.
    target_compile_features(${variant} PUBLIC cxx_std_20)
    target_include_directories(${variant} PUBLIC
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    set(links)
    foreach(library IN LISTS arg_LINK)
      if(TARGET ${library}_objects AND variant MATCHES "_shared$")
        list(APPEND links ${library}_shared)
      else()
        list(APPEND links ${library})
      endif()
    endforeach()
    target_link_libraries(${variant} PUBLIC ${links})
  endforeach()
endfunction()

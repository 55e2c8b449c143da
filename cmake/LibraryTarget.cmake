# Settings shared by the two installed libraries (platform and filelist).

# brovia_library(<target> <EXPORT_NAME> <OUTPUT_NAME> <MACRO_BASE>)
#
# A shared build exports only what the public headers mark with
# <MACRO_BASE>_EXPORT (see platform/PlatformExport.h and
# filelist/FileListExport.h); everything else is hidden. The library carries
# the project version, and its SONAME the major version.
function(brovia_library target export_name output_name macro_base)
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${export_name}
    OUTPUT_NAME ${output_name}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(NOT BUILD_SHARED_LIBS)
    target_compile_definitions(${target} PUBLIC ${macro_base}_STATIC_DEFINE)
  endif()
  # Internals that the project's own tests and benchmarks call are exported
  # only from builds that have them.
  if(BROVIA_BUILD_TESTS OR BROVIA_BUILD_BENCH)
    target_compile_definitions(${target} PRIVATE ${macro_base}_EXPORT_TEST_INTERNALS)
  endif()

  # In the build tree headers are found from the source root ("filelist/...",
  # "platform/..."); installed, everything lies under include/filelist/.
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endfunction()

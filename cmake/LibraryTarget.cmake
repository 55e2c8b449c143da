# Settings shared by the two installed libraries (platform and filelist).
include(GenerateExportHeader)

# brovia_library(<target> <EXPORT_NAME> <OUTPUT_NAME> <MACRO_BASE> <EXPORT_HEADER>)
#
# A shared build exports only what the public headers mark with
# <MACRO_BASE>_EXPORT; everything else is hidden. The library carries the
# project version, and its SONAME the major version. The export header is
# generated beside the target's build folder and installed with the headers.
function(brovia_library target export_name output_name macro_base export_header)
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${export_name}
    OUTPUT_NAME ${output_name}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

  # Internals that the project's own tests and benchmarks call are exported
  # only from builds that have tests or benchmarks.
  if(BROVIA_BUILD_TESTS OR BROVIA_BUILD_BENCH)
    set(test_export "${macro_base}_EXPORT")
  else()
    set(test_export "${macro_base}_NO_EXPORT")
  endif()
  set(extra "\n/* Internals reached by the project's tests: hidden unless the build has them. */\n#define ${macro_base}_TEST_EXPORT ${test_export}\n")
  generate_export_header(${target}
    BASE_NAME ${macro_base}
    EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/${export_header}
    CUSTOM_CONTENT_FROM_VARIABLE extra)
  if(NOT BUILD_SHARED_LIBS)
    target_compile_definitions(${target} PUBLIC ${macro_base}_STATIC_DEFINE)
  endif()

  # In the build tree headers are found from the source root ("filelist/...",
  # "platform/...") and the export header beside the sources' build folder;
  # installed, everything lies under include/filelist/.
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<BUILD_INTERFACE:${CMAKE_CURRENT_BINARY_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endfunction()

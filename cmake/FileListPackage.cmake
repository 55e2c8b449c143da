# Installs the file-list library as a CMake package (FileList::Core,
# FileList::Model, FileList::Widgets, FileList::FileList) and for pkg-config
# (filelist-core.pc, filelist-model.pc, filelist-widgets.pc, filelist.pc).
# Install components, each one Debian package (cmake/Packaging.cmake):
#   LibraryCore, LibraryModel, LibraryWidgets
#                one shared library each, what programs need at run time
#   Development  headers, static libraries, the shared libraries' links,
#                the CMake package and the pkg-config files
include(CMakePackageConfigHelpers)

set(FILELIST_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/FileList)
# Shared libraries are not executables (Debian's policy, and lintian's).
set(FILELIST_LIBRARY_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# One export set per part and kind of library, with the same target names
# in both kinds (FileList::Core, FileList::Model, FileList::Widgets, and
# FileList::FileList, all three, beside the widgets): FileListConfig.cmake
# loads the parts a program asks for, static or shared, so a model-only
# program needs neither Qt Widgets nor the widgets' files.
foreach(part Core Model Widgets)
  string(TOLOWER ${part} name)
  set(targets filelist_${name})
  if(part STREQUAL "Widgets")
    list(APPEND targets filelist)
  endif()
  install(TARGETS ${targets} EXPORT FileList${part}StaticTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(EXPORT FileList${part}StaticTargets NAMESPACE FileList:: FILE FileList${part}StaticTargets.cmake
    DESTINATION ${FILELIST_CMAKE_DIR} COMPONENT Development)
  if(BROVIA_SHARED_LIBS)
    list(TRANSFORM targets APPEND _shared)
    install(TARGETS ${targets} EXPORT FileList${part}SharedTargets
      LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} PERMISSIONS ${FILELIST_LIBRARY_PERMISSIONS}
        COMPONENT Library${part} NAMELINK_COMPONENT Development
      INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
    install(EXPORT FileList${part}SharedTargets NAMESPACE FileList:: FILE FileList${part}SharedTargets.cmake
      DESTINATION ${FILELIST_CMAKE_DIR} COMPONENT Development)
  endif()
endforeach()

# Static libraries are not stripped by CMake's own --strip (nor by CPack's
# CPACK_STRIP_FILES), which would leave some 40 MB of debug information in
# libfilelist-dev: stripped of it here as Debian strips static libraries
# (debug symbols only, so they still link; deterministic archives).
if(CMAKE_STRIP)
  foreach(target filelist_core filelist_model filelist_widgets)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --remove-section=.comment
          --remove-section=.note --enable-deterministic-archives
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${target}>\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()" COMPONENT Development)
  endforeach()
endif()

configure_package_config_file(cmake/FileListConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/FileListConfig.cmake
  INSTALL_DESTINATION ${FILELIST_CMAKE_DIR})
# A 0.x release may change the interface at every minor version (names,
# signatures, class layouts): a request for 0.4 accepts 0.4.x only. From 1.0
# on, a major version keeps the interface (SameMajorVersion).
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(FILELIST_COMPATIBILITY SameMinorVersion)
else()
  set(FILELIST_COMPATIBILITY SameMajorVersion)
endif()
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/FileListConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY ${FILELIST_COMPATIBILITY})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/FileListConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/FileListConfigVersion.cmake
  DESTINATION ${FILELIST_CMAKE_DIR} COMPONENT Development)

# pkg-config: one module per part (filelist-core, filelist-model,
# filelist-widgets), each requiring the one below it and its Qt module, and
# filelist for all three. The prefix is found from the .pc file's own place,
# so the files are right wherever the tree is installed (cmake --install
# --prefix, a package, a copy). -l takes the shared library where there is
# one.
set(FILELIST_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH FILELIST_PC_TO_PREFIX /root/${FILELIST_PC_DIR} /root)
string(REGEX REPLACE "/$" "" FILELIST_PC_TO_PREFIX "${FILELIST_PC_TO_PREFIX}")
foreach(module filelist filelist-core filelist-model filelist-widgets)
  configure_file(cmake/${module}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${module}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${module}.pc DESTINATION ${FILELIST_PC_DIR} COMPONENT Development)
endforeach()

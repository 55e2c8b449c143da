# Installs the file-list library as a CMake package (FileList::FileList) and
# for pkg-config (filelist.pc). Install components, each one Debian package
# (cmake/Packaging.cmake):
#   Library      the shared libraries, what programs need at run time
#   Development  headers, static libraries, the shared libraries' links,
#                the CMake package and the pkg-config file
include(CMakePackageConfigHelpers)

set(FILELIST_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/FileList)
# Shared libraries are not executables (Debian's policy, and lintian's).
set(FILELIST_LIBRARY_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Two target sets with the same names (FileList::Core, FileList::Model,
# FileList::Widgets and FileList::FileList, all three): one for the static
# libraries, one for the shared ones. FileListConfig.cmake loads one of them.
install(TARGETS filelist_core filelist_model filelist_widgets filelist EXPORT FileListStaticTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT FileListStaticTargets NAMESPACE FileList:: FILE FileListStaticTargets.cmake
  DESTINATION ${FILELIST_CMAKE_DIR} COMPONENT Development)
if(BROVIA_SHARED_LIBS)
  install(TARGETS filelist_core_shared filelist_model_shared filelist_widgets_shared filelist_shared EXPORT FileListSharedTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} PERMISSIONS ${FILELIST_LIBRARY_PERMISSIONS}
      COMPONENT Library NAMELINK_COMPONENT Development
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(EXPORT FileListSharedTargets NAMESPACE FileList:: FILE FileListSharedTargets.cmake
    DESTINATION ${FILELIST_CMAKE_DIR} COMPONENT Development)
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

# pkg-config: the prefix is found from the .pc file's own place, so the file
# is right wherever the tree is installed (cmake --install --prefix, a
# package, a copy). -lfilelist takes the shared library where there is one.
set(FILELIST_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH FILELIST_PC_TO_PREFIX /root/${FILELIST_PC_DIR} /root)
string(REGEX REPLACE "/$" "" FILELIST_PC_TO_PREFIX "${FILELIST_PC_TO_PREFIX}")
configure_file(cmake/filelist.pc.in ${CMAKE_CURRENT_BINARY_DIR}/filelist.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/filelist.pc DESTINATION ${FILELIST_PC_DIR} COMPONENT Development)

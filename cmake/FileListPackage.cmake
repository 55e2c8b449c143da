# Installs the file-list library as a CMake package (FileList::FileList) and
# for pkg-config (filelist.pc). Shared libraries go to the Runtime component
# (what the explorer's package needs); everything a programmer builds against
# goes to the Development component.
include(CMakePackageConfigHelpers)

set(FILELIST_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/FileList)

install(TARGETS platform filelist EXPORT FileListTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT FileListTargets NAMESPACE FileList:: FILE FileListTargets.cmake
  DESTINATION ${FILELIST_CMAKE_DIR} COMPONENT Development)

configure_package_config_file(cmake/FileListConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/FileListConfig.cmake
  INSTALL_DESTINATION ${FILELIST_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/FileListConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/FileListConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/FileListConfigVersion.cmake
  DESTINATION ${FILELIST_CMAKE_DIR} COMPONENT Development)

# pkg-config: the prefix is found from the .pc file's own place, so the file
# is right wherever the tree is installed (cmake --install --prefix, a
# package, a copy).
set(FILELIST_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH FILELIST_PC_TO_PREFIX /root/${FILELIST_PC_DIR} /root)
string(REGEX REPLACE "/$" "" FILELIST_PC_TO_PREFIX "${FILELIST_PC_TO_PREFIX}")
if(BUILD_SHARED_LIBS)
  set(FILELIST_PC_CFLAGS "")
else()
  set(FILELIST_PC_CFLAGS " -DFILELIST_STATIC_DEFINE -DPLATFORM_STATIC_DEFINE")
endif()
configure_file(cmake/filelist.pc.in ${CMAKE_CURRENT_BINARY_DIR}/filelist.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/filelist.pc DESTINATION ${FILELIST_PC_DIR} COMPONENT Development)

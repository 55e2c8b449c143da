# Debian packages, made with `cpack -G DEB` in the build folder:
#   brovia      the explorer: program, desktop entry, icons, AppStream
#               metadata, licence (and the shared libraries of a shared build)
#   brovia-dev  the file-list library for programmers: libraries, headers,
#               CMake package, pkg-config file, Qt Designer plugin
# The install components Runtime and Development are these two packages.

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brovia
  RENAME copyright COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brovia-dev
  RENAME copyright COMPONENT Development)

set(CPACK_PACKAGE_NAME brovia)
set(CPACK_PACKAGE_VENDOR "The Oru Brovia developers")
set(CPACK_PACKAGE_CONTACT "The Oru Brovia developers <brovia@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Two-pane file explorer with a filtered, sortable file list")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME brovia)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
# Loaded at run time, so not found by the library scan: the SVG icon plugin
# and the MIME database (type names); the icon theme is the fallback theme.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libqt6svg6, shared-mime-info")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "adwaita-icon-theme")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "Two-pane file explorer with a filtered, sortable file list
 Oru Brovia shows a directory tree beside the files of the selected
 directory, filtered by masks and attributes, in four views with up to ten
 columns of file information, sorted by any column.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME brovia-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "File-list widget library for Qt programs (development files)
 TFileList is a Qt Widgets list that fills itself from one or more
 directories, filtered by wildcard masks and file attributes, with the
 desktop's icons, detail columns and sorting by any column. This package
 holds the library, its headers, the CMake package FileList, the pkg-config
 file filelist.pc and a Qt Designer plugin.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "qt6-base-dev")
if(BUILD_SHARED_LIBS)
  # The shared libraries travel with the explorer; the -dev package needs them.
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)
endif()

include(CPack)

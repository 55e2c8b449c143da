# Debian packages, made with `cpack -G DEB` in the build folder, one per
# install component, as Debian ships libraries and their users:
#   brovia                        (Program)        the explorer: program, manual
#                                                  page, desktop entry, icons,
#                                                  AppStream metadata
#   libfilelist-core<SOVERSION>   (LibraryCore)    one shared library each,
#   libfilelist-model<SOVERSION>  (LibraryModel)   named after its SONAME, with
#   libfilelist-widgets<SOVERSION>(LibraryWidgets) shlibs and an ldconfig
#                                                  trigger (the core's holds the
#                                                  captions' translations)
#   libfilelist-dev               (Development)    headers, static libraries,
#                                                  the shared libraries' links,
#                                                  CMake package, .pc files
#   libfilelist-designer          (Designer)       the Qt Designer plugin
#   qml6-module-filelist          (Qml)            the QML module FileList
# Every package has its copyright (machine-readable) and changelog in
# /usr/share/doc/<package>/. The files Debian wants beside the program's own
# are in cmake/debian/.

set(BROVIA_DEB_RELEASE 1)
set(BROVIA_DEB_VERSION ${PROJECT_VERSION}-${BROVIA_DEB_RELEASE})
set(BROVIA_DEB_PACKAGES brovia libfilelist-dev)
set(BROVIA_DEB_COMPONENTS Program Development)
set(BROVIA_DEB_LIBRARY_PACKAGES)
if(BROVIA_SHARED_LIBS)
  foreach(part Core Model Widgets)
    string(TOLOWER ${part} name)
    # Debian's name for a library package: the SONAME's name and version
    # (libfilelist-core.so.0.4 -> libfilelist-core0.4).
    set(BROVIA_DEB_${part}_PACKAGE libfilelist-${name}${FILELIST_SOVERSION})
    list(APPEND BROVIA_DEB_PACKAGES ${BROVIA_DEB_${part}_PACKAGE})
    list(APPEND BROVIA_DEB_COMPONENTS Library${part})
    list(APPEND BROVIA_DEB_LIBRARY_PACKAGES ${BROVIA_DEB_${part}_PACKAGE})
  endforeach()
endif()
if(TARGET filelist_designer)
  list(APPEND BROVIA_DEB_PACKAGES libfilelist-designer)
  list(APPEND BROVIA_DEB_COMPONENTS Designer)
endif()
if(TARGET filelist_qml)
  list(APPEND BROVIA_DEB_PACKAGES qml6-module-filelist)
  list(APPEND BROVIA_DEB_COMPONENTS Qml)
endif()

# The changelog and the manual page, compressed as Debian wants them
# (gzip -9, no name or time stamp, so the same bytes at every build).
set(debian_dir ${PROJECT_BINARY_DIR}/debian)
string(REPLACE ";" ", " BROVIA_DEB_LIBRARY_PACKAGES_TEXT "${BROVIA_DEB_LIBRARY_PACKAGES}")
configure_file(cmake/debian/changelog.in ${debian_dir}/changelog @ONLY)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
add_custom_command(OUTPUT ${debian_dir}/changelog.Debian.gz ${debian_dir}/brovia.1.gz
  COMMAND ${GZIP_EXECUTABLE} -9n -c ${debian_dir}/changelog > ${debian_dir}/changelog.Debian.gz
  COMMAND ${GZIP_EXECUTABLE} -9n -c ${PROJECT_SOURCE_DIR}/cmake/debian/brovia.1 > ${debian_dir}/brovia.1.gz
  DEPENDS ${debian_dir}/changelog ${PROJECT_SOURCE_DIR}/cmake/debian/brovia.1
  COMMENT "Compressing the Debian changelog and the manual page")
add_custom_target(debian_docs ALL DEPENDS ${debian_dir}/changelog.Debian.gz ${debian_dir}/brovia.1.gz)

install(FILES ${debian_dir}/brovia.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Program)
foreach(package component IN ZIP_LISTS BROVIA_DEB_PACKAGES BROVIA_DEB_COMPONENTS)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${debian_dir}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_PACKAGE_NAME brovia)
set(CPACK_PACKAGE_VENDOR "The Oru Brovia developers")
set(CPACK_PACKAGE_CONTACT "The Oru Brovia developers <brovia@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# CPack's own default summary: with it, the DEB generator takes each
# package's synopsis from the first line of that package's description
# instead of putting one summary before all of them.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_COMPONENTS_ALL ${BROVIA_DEB_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${BROVIA_DEB_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# shlibs for every package with a shared library that has a SONAME (the
# library's; the Designer plugin has none): a program built against this
# version needs at least this version (the SONAME changes when the
# interface does).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends between the packages: exactly the same version.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME brovia)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
# Loaded at run time, so not found by the library scan: the SVG icon plugin
# and the MIME database (type names); the icon theme is the fallback theme.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libqt6svg6, shared-mime-info")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "adwaita-icon-theme")
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "Two-pane file explorer with a filtered, sortable file list
Oru Brovia shows a directory tree beside the files of the selected
directory, filtered by masks and attributes, in four views with up to ten
columns of file information, sorted by any column.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libfilelist-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "qt6-base-dev")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "File-list widget library for Qt 6 programs - development files
TFileList is a Qt Widgets list that fills itself from one or more
directories, filtered by wildcard masks and file attributes, with the
desktop's icons, detail columns and sorting by any column.

This package holds the headers, the static libraries, the CMake package
FileList and the pkg-config module filelist.")

if(BROVIA_SHARED_LIBS)
  set(summary_Core "listing core")
  set(summary_Model "model and icons")
  set(summary_Widgets "widgets")
  set(about_Core "This package holds the shared library libfilelist-core: directories
listed on worker threads, changes on disk, find data, lossless paths and
masks, on Qt Core alone; and the column captions' translations.")
  set(about_Model "This package holds the shared library libfilelist-model: DirectoryModel,
an item model of directories for Qt's views and QML, the desktop's icons
and type names, on Qt Gui (no Qt Widgets).")
  set(about_Widgets "This package holds the shared library libfilelist-widgets: TFileList
and TFileListView, on Qt Widgets.")
  foreach(part Core Model Widgets)
    string(TOUPPER ${part} PART)
    set(CPACK_DEBIAN_LIBRARY${PART}_PACKAGE_NAME ${BROVIA_DEB_${part}_PACKAGE})
    set(CPACK_DEBIAN_LIBRARY${PART}_PACKAGE_SECTION libs)
    # dpkg runs ldconfig once through its trigger, instead of a maintainer
    # script per package; the packages are Multi-Arch: same (both done by
    # cmake/debian/FinishLibraryPackages.cmake).
    set(CPACK_DEBIAN_LIBRARY${PART}_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
    set(CPACK_DEBIAN_LIBRARY${PART}_DESCRIPTION "File-list library for Qt 6 programs - ${summary_${part}}
TFileList is a Qt Widgets list that fills itself from one or more
directories, filtered by wildcard masks and file attributes, with the
desktop's icons, detail columns and sorting by any column.

${about_${part}}")
  endforeach()
  set(CPACK_BROVIA_LIBRARY_PACKAGES ${BROVIA_DEB_LIBRARY_PACKAGES})
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/FinishLibraryPackages.cmake)
  # Each part depends on the one below it at the same version.
  set(CPACK_COMPONENT_LIBRARYMODEL_DEPENDS LibraryCore)
  set(CPACK_COMPONENT_LIBRARYWIDGETS_DEPENDS LibraryModel)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS LibraryWidgets LibraryModel LibraryCore)
  set(CPACK_COMPONENT_DESIGNER_DEPENDS LibraryWidgets)
  set(CPACK_COMPONENT_QML_DEPENDS LibraryModel)
  # The libraries' own dependencies on each other, and the plugin's, are found
  # in the build (they come with the packages named above).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/filelist/core ${PROJECT_BINARY_DIR}/filelist/model ${PROJECT_BINARY_DIR}/filelist/widgets)
endif()

set(CPACK_DEBIAN_DESIGNER_PACKAGE_NAME libfilelist-designer)
set(CPACK_DEBIAN_DESIGNER_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_DESIGNER_PACKAGE_ENHANCES "designer-qt6")
set(CPACK_DEBIAN_DESIGNER_DESCRIPTION "File-list widget library for Qt 6 programs - Qt Designer plugin
TFileList is a Qt Widgets list that fills itself from one or more
directories, filtered by wildcard masks and file attributes, with the
desktop's icons, detail columns and sorting by any column.

This package holds the Qt Designer plugin that puts TFileList and
TFileListView in Designer's widget box, with their properties editable.")

# Named as Debian names QML modules (qml6-module-<import name>).
set(CPACK_DEBIAN_QML_PACKAGE_NAME qml6-module-filelist)
set(CPACK_DEBIAN_QML_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_QML_DESCRIPTION "File-list library for Qt 6 programs - QML module
DirectoryModel lists folders into an item model for Qt Quick: it follows
the disk, sorts by any column with folders first, filters by masks and
attributes and reports errors, with exact paths for every file name.

This package holds the QML module FileList (import FileList).")

include(CPack)

# Run by CPack after it made the packages (CPACK_POST_BUILD_SCRIPTS), on the
# libraries' packages, for what CPack (3.25) cannot say itself; each package
# is unpacked (dpkg-deb -R) and packed again (-b), every other file, its
# md5sums and the rest of the control data as they were:
#
# - ldconfig: the packages run it through their trigger file
#   (activate-noawait ldconfig), as Debian packages do since dpkg 1.19. CPack
#   also writes postinst and postrm scripts that call ldconfig themselves for
#   any package with libraries in /usr/lib, and offers no switch to leave them
#   out: they are taken out again.
# - Multi-Arch: same: the packages of several architectures install side by
#   side (each library in its multiarch folder, the shared files the same
#   bytes); CPack's DEB generator has no field for it before CMake 3.27.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${deb}" NAME)
  string(REGEX REPLACE "_.*" "" package "${name}")
  if(NOT package IN_LIST CPACK_BROVIA_LIBRARY_PACKAGES)
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb -R "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${tree}/DEBIAN/postinst" "${tree}/DEBIAN/postrm")
  file(READ "${tree}/DEBIAN/control" control)
  if(NOT control MATCHES "\nMulti-Arch:")
    string(REGEX REPLACE "\nPriority:" "\nMulti-Arch: same\nPriority:" control "${control}")
    if(NOT control MATCHES "\nMulti-Arch: same\n")
      message(FATAL_ERROR "${name}: no place for Multi-Arch in its control file")
    endif()
    file(WRITE "${tree}/DEBIAN/control" "${control}")
  endif()
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -b "${tree}" "${deb}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()

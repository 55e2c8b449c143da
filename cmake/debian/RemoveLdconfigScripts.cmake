# Run by CPack after it made the packages (CPACK_POST_BUILD_SCRIPTS).
#
# The libraries' packages run ldconfig through their trigger file
# (activate-noawait ldconfig), as Debian packages do since dpkg 1.19. CPack
# also writes postinst and postrm scripts that call ldconfig themselves for
# any package with libraries in /usr/lib, and offers no switch to leave them
# out; this takes them out of those packages again (dpkg-deb -R, then -b), and
# leaves every other file, its md5sums and the control data as they were.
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
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -b "${tree}" "${deb}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()

# The Debian package of everything `cmake --install` puts in place: the
# tracker host and its manual page, libbe, and the three add-ons.
#
#     cmake -S . -B build-package -DCMAKE_INSTALL_PREFIX=/usr
#     cmake --build build-package -j8
#     cpack --config build-package/CPackConfig.cmake -B build-package/package
#
# The package installs under /usr. Configured with that prefix, a
# deliverable that has moved itself into a user's add-on folder finds libbe
# in /usr's library folder through its run path.
set(TYPECLIP_PACKAGE_MAINTAINER "typeclip maintainers <typeclip@localhost>"
  CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME typeclip)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "carry a file's MIME type to other files through the clipboard")
set(CPACK_PACKAGE_DESCRIPTION "Three Tracker add-ons, Lodestrel (copy), \
Harrowin (cut) and Quennick (paste), with the tracker host that runs them on \
files and puts them into the file managers' menus, and the platform layer \
they use.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TYPECLIP_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C and C++ libraries the programs link against, found by
# dpkg-shlibdeps; libbe comes with the package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ${PROJECT_BINARY_DIR}/lib)
# No maintainer scripts: every program finds libbe through its run path,
# so the library cache needs no update.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

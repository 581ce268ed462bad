# The Debian packages of what `cmake --install` puts in place: typeclip
# holds the tracker host and its manual page, libbe, and the three add-ons;
# typeclip-dev the headers of libbe, its link name and its CMake package
# file, for programs built against libbe.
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
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME typeclip)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME typeclip-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "typeclip (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEV_DESCRIPTION "The headers of libbe, the platform \
layer of typeclip, with its CMake package file: find_package(libbe) gives \
the target libbe::be.")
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
include(TypeclipFileManagersPackage)
include(CPack)

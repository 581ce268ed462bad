# The Debian packages of what `cmake --install` puts in place: typeclip
# holds the tracker host and its manual page, libbe, and the three add-ons;
# typeclip-dev the headers of libbe, its link name and its CMake package
# file, for programs built against libbe; typeclip-caja, typeclip-nemo,
# typeclip-nautilus, typeclip-thunar and typeclip-dolphin each one file
# manager's extension (TypeclipFileManagersPackage.cmake).
#
#     cmake -S . -B build-package -DCMAKE_INSTALL_PREFIX=/usr
#     cmake --build build-package -j8
#     cpack --config build-package/CPackConfig.cmake -B build-package/package
#
# The package installs under /usr. Configured with that prefix, a
# deliverable that has moved itself into a user's add-on folder finds libbe
# in /usr's library folder through its run path.
#
# As Debian expects: Depends computed from the binaries (dpkg-shlibdeps,
# which needs the package file, scripts/setup --package), the binaries
# stripped (the add-ons get their application resources attached again
# after the strip: the install does that), the manual page compressed, a
# copyright file and a changelog in each package's documentation folder
# (TypeclipPackageFinish.cmake). The debug symbols are left out: CPack's
# -dbgsym split rewrites each binary after the install, which would drop
# the add-ons' resources again.
set(TYPECLIP_PACKAGE_MAINTAINER "typeclip maintainers <typeclip@example.org>"
  CACHE STRING "Maintainer named in the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME typeclip)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "carry a file's MIME type to other files through the clipboard")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/TypeclipPackageFinish.cmake)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME typeclip)
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "Three Tracker add-ons, Lodestrel \
(copy), Harrowin (cut) and Quennick
(paste), with the tracker host that runs them on files and puts them into
the file managers' menus (tracker integrate), and the platform layer they
use, libbe. A type lives in the extended attribute user.BEOS:TYPE and is
kept in step with user.mime_type.")
# What the menu entries use to tell the user how a run went: a
# notification (notify-send), and the move offer of a tool started on its
# own as a dialog (zenity). Without them both go to the session's log.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "libnotify-bin, zenity")
# The shlibs file for libbe, and the library cache updated by dpkg's
# ldconfig trigger rather than by maintainer scripts: naming a postinst
# and a postrm among the extra control files (none is there, so none is
# packed) keeps CPack from writing its own that call ldconfig.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_LIST_DIR}/package/triggers
  ${CMAKE_CURRENT_LIST_DIR}/package/none/postinst
  ${CMAKE_CURRENT_LIST_DIR}/package/none/postrm)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME typeclip-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "typeclip (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEV_DESCRIPTION "The headers of libbe, the platform \
layer of typeclip, with its CMake
package file: find_package(libbe) gives the target libbe::be.")

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TYPECLIP_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C and C++ libraries the programs link against, found by
# dpkg-shlibdeps; libbe comes with the package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ${PROJECT_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(TypeclipFileManagersPackage)
include(CPack)

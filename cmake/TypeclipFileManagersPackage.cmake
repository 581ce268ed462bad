# The Debian package typeclip-file-managers: the Type column and page
# extensions, apart from typeclip so that typeclip itself pulls in no GTK.
# dpkg-shlibdeps gives its dependencies: the extension libraries of the
# file managers (and the toolkits they bring). Included by
# TypeclipPackage.cmake before CPack.
if(NOT TYPECLIP_FILE_MANAGER_EXTENSIONS)
  return()
endif()
list(APPEND CPACK_COMPONENTS_ALL file_managers)
set(CPACK_DEBIAN_FILE_MANAGERS_PACKAGE_NAME typeclip-file-managers)
set(CPACK_DEBIAN_FILE_MANAGERS_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_FILE_MANAGERS_PACKAGE_RECOMMENDS typeclip)
set(CPACK_DEBIAN_FILE_MANAGERS_PACKAGE_ENHANCES "caja, nemo, nautilus, thunar")
set(CPACK_COMPONENT_FILE_MANAGERS_DESCRIPTION "A Type column in the list \
view of Caja, Nemo and GNOME Files and a Type page in the properties of \
Caja, Nemo and Thunar, showing each file's type as the typeclip tools \
copy and paste it (the extended attribute user.BEOS:TYPE, else \
user.mime_type).")

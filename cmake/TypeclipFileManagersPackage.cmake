# One Debian package a file manager: typeclip-caja, typeclip-nemo,
# typeclip-nautilus and typeclip-thunar, each with its Type column or page
# extension, and typeclip-dolphin with Dolphin's menu plugin, each
# depending (through dpkg-shlibdeps) only on that file manager's extension
# library and its toolkit, so that a system with one file manager installs
# nothing for the others. Apart from typeclip, so that typeclip itself
# pulls in no GTK or Qt. Included by TypeclipPackage.cmake before CPack.
set(typeclip_file_manager_titles
  "caja|Caja|a Type column in the list view and a Type page in the properties"
  "nemo|Nemo|a Type column in the list view and a Type page in the properties"
  "nautilus|GNOME Files|a Type column in the list view"
  "thunar|Thunar|a Type page in the properties")
foreach(line IN LISTS typeclip_file_manager_titles)
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 0 manager)
  list(GET fields 1 title)
  list(GET fields 2 adds)
  if(NOT manager IN_LIST TYPECLIP_FILE_MANAGER_EXTENSIONS)
    continue()
  endif()
  string(TOUPPER FILE_MANAGER_${manager} component)
  list(APPEND CPACK_COMPONENTS_ALL file_manager_${manager})
  set(CPACK_DEBIAN_${component}_PACKAGE_NAME typeclip-${manager})
  set(CPACK_DEBIAN_${component}_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_${component}_PACKAGE_RECOMMENDS typeclip)
  set(CPACK_DEBIAN_${component}_PACKAGE_ENHANCES ${manager})
  set(CPACK_COMPONENT_${component}_DESCRIPTION "The ${title} extension of \
typeclip:
${adds}, showing each
file's type as the typeclip tools copy and paste it (the extended attribute
user.BEOS:TYPE, else user.mime_type).")
endforeach()

# Dolphin's plugin adds the menu entries alone.
if("dolphin" IN_LIST TYPECLIP_FILE_MANAGER_EXTENSIONS)
  list(APPEND CPACK_COMPONENTS_ALL file_manager_dolphin)
  set(CPACK_DEBIAN_FILE_MANAGER_DOLPHIN_PACKAGE_NAME typeclip-dolphin)
  set(CPACK_DEBIAN_FILE_MANAGER_DOLPHIN_PACKAGE_SECTION kde)
  set(CPACK_DEBIAN_FILE_MANAGER_DOLPHIN_PACKAGE_RECOMMENDS typeclip)
  set(CPACK_DEBIAN_FILE_MANAGER_DOLPHIN_PACKAGE_ENHANCES dolphin)
  set(CPACK_COMPONENT_FILE_MANAGER_DOLPHIN_DESCRIPTION "The Dolphin menu \
plugin of typeclip:
Copy type, Cut type, Paste type and Undo type change in the context menu of
a selection, as tracker integrate made them, handing any number of files to
tracker without adding them to the recent documents.")
endif()

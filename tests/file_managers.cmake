# The Type column and properties page of the file managers' extensions:
# the shared reader on real attributes, and each extension loaded by its
# real file manager on an X server of the test's own.
if(NOT TARGET typeclip_type_reader)
  message(STATUS "No file manager extension is built: their tests are not")
  return()
endif()

typeclip_test(extensions_type_reader SOURCES extensions_type_reader.cpp
  LIBS typeclip_type_reader)
typeclip_test(extensions_type_menu SOURCES extensions_type_menu.cpp
  LIBS typeclip_type_reader)

# One file manager at a time: several accessibility buses coming up at
# once on a loaded machine miss their replies.
typeclip_test(desktop_type_view SOURCES desktop_type_view.cpp
  LIBS typeclip_addons_test_support typeclip_desktop_test_support be
  LOCK file_manager_accessibility)
target_compile_definitions(desktop_type_view PRIVATE
  TYPECLIP_SOURCE_TESTS="${CMAKE_CURRENT_SOURCE_DIR}"
  TYPECLIP_NEMO_FOLDER="${TYPECLIP_nemo_SYSTEM_FOLDER}"
  TYPECLIP_NAUTILUS_FOLDER="${TYPECLIP_nautilus_SYSTEM_FOLDER}"
  TYPECLIP_THUNAR_FOLDER="${TYPECLIP_thunar_SYSTEM_FOLDER}"
  TYPECLIP_CAJA_FOLDER="${TYPECLIP_caja_SYSTEM_FOLDER}")
foreach(program tracker Lodestrel Harrowin Quennick)
  add_dependencies(desktop_type_view ${program})
endforeach()
foreach(manager ${TYPECLIP_FILE_MANAGER_EXTENSIONS})
  add_dependencies(desktop_type_view typeclip-${manager})
endforeach()

# The package is made from this very build, as the other package tests do.
typeclip_test(package_file_managers SOURCES package_file_managers.cpp
  LIBS typeclip_desktop_test_support LOCK build_tree_install)
target_compile_definitions(package_file_managers PRIVATE
  TYPECLIP_CPACK="${CMAKE_CPACK_COMMAND}"
  TYPECLIP_BUILD_DIR="${PROJECT_BINARY_DIR}"
  TYPECLIP_CAJA_FOLDER="${TYPECLIP_caja_SYSTEM_FOLDER}"
  TYPECLIP_NEMO_FOLDER="${TYPECLIP_nemo_SYSTEM_FOLDER}"
  TYPECLIP_NAUTILUS_FOLDER="${TYPECLIP_nautilus_SYSTEM_FOLDER}"
  TYPECLIP_THUNAR_FOLDER="${TYPECLIP_thunar_SYSTEM_FOLDER}"
  TYPECLIP_DOLPHIN_FOLDER="${TYPECLIP_dolphin_SYSTEM_FOLDER}"
  TYPECLIP_DOLPHIN_LIBRARY="${TYPECLIP_DOLPHIN_LIBRARY}")
foreach(manager ${TYPECLIP_FILE_MANAGER_EXTENSIONS})
  add_dependencies(package_file_managers typeclip-${manager})
endforeach()

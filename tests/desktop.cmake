# At home on a Linux desktop: the file's type as other programs keep it,
# with a real web server reading it, the file managers' menus, and the
# move offer as a real dialog on an X server of the test's own, and what
# `cmake --install` and the Debian package put in place.
add_library(typeclip_desktop_test_support STATIC desktop/background.cpp)
target_link_libraries(typeclip_desktop_test_support PUBLIC typeclip_test_support)

foreach(area mime_type integrate dialog package notification file_manager)
  # The install and package tests install this very build tree (CPack
  # stages it through the build's own install scripts): one at a time.
  set(lock "")
  if(area STREQUAL package)
    set(lock LOCK build_tree_install)
  endif()
  typeclip_test(desktop_${area} SOURCES desktop_${area}.cpp
    LIBS typeclip_addons_test_support typeclip_desktop_test_support be ${lock})
  foreach(program tracker Lodestrel Harrowin Quennick)
    add_dependencies(desktop_${area} ${program})
  endforeach()
endforeach()

# GLib's own markup parser, which Thunar reads uca.xml with.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
add_executable(markup_check desktop/markup_check.c)
set_target_properties(markup_check PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
target_link_libraries(markup_check PRIVATE PkgConfig::GLIB)
add_dependencies(desktop_integrate markup_check fault_injector)
target_compile_definitions(desktop_integrate PRIVATE
  TYPECLIP_MARKUP_CHECK="${PROJECT_BINARY_DIR}/tests/markup_check")

# The driver that chooses a menu entry through the accessibility bus.
target_compile_definitions(desktop_file_manager PRIVATE
  TYPECLIP_SOURCE_TESTS="${CMAKE_CURRENT_SOURCE_DIR}")

# The install and the package are made from this very build.
target_compile_definitions(desktop_package PRIVATE
  TYPECLIP_CMAKE="${CMAKE_COMMAND}"
  TYPECLIP_CPACK="${CMAKE_CPACK_COMMAND}"
  TYPECLIP_BUILD_DIR="${PROJECT_BINARY_DIR}"
  TYPECLIP_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}"
  TYPECLIP_INSTALL_LIBDIR="${CMAKE_INSTALL_LIBDIR}"
  TYPECLIP_INSTALL_MANDIR="${CMAKE_INSTALL_MANDIR}")
add_dependencies(desktop_package rsrc be)

# Dolphin with the build's menu plugin, when there is one (it skips
# without); the context menu is driven through Qt's keyboard and
# accessibility events.
typeclip_test(desktop_dolphin SOURCES desktop_dolphin.cpp
  LIBS typeclip_addons_test_support be)
target_compile_definitions(desktop_dolphin PRIVATE
  TYPECLIP_SOURCE_TESTS="${CMAKE_CURRENT_SOURCE_DIR}"
  TYPECLIP_DOLPHIN_PLUGIN_PATH="${TYPECLIP_DOLPHIN_PLUGIN_PATH}")
foreach(program tracker Lodestrel Harrowin Quennick)
  add_dependencies(desktop_dolphin ${program})
endforeach()
if(TARGET typeclip-dolphin)
  add_dependencies(desktop_dolphin typeclip-dolphin)
endif()

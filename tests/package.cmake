# The packages CPack makes from this very build: the development package
# gives another program libbe to build against.
# It installs this very build tree, as the install tests do: one at a time.
typeclip_test(package_dev SOURCES package_dev.cpp LOCK build_tree_install)
target_compile_definitions(package_dev PRIVATE
  TYPECLIP_CMAKE="${CMAKE_COMMAND}"
  TYPECLIP_CPACK="${CMAKE_CPACK_COMMAND}"
  TYPECLIP_BUILD_DIR="${PROJECT_BINARY_DIR}"
  TYPECLIP_PACKAGE_PREFIX="usr")
add_dependencies(package_dev be tracker rsrc)

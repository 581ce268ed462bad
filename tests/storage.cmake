# The Storage and Support Kits of libbe, through real files, real extended
# attributes and real mounts.
typeclip_test(storage_tests
  SOURCES storage_errno.cpp storage_string.cpp storage_attributes.cpp
          storage_nodes.cpp storage_paths.cpp storage_entries.cpp
          storage_support.cpp
  LIBS be)
# The errno table and the boot volume are private to the library.
target_include_directories(storage_tests PRIVATE ${LIBBE_KIT_DIRS}
  ${PROJECT_SOURCE_DIR}/libbe/private)
# The launcher that answers the *xattrat calls ENOSYS, as Debian 12's
# kernel does: scripts/test runs the suite a second time under it, and the
# kill test runs through it to reach the calls strace knows by name.
# The same launcher answering EPERM, as some container runtimes' default
# filters do, for the tests that must tell that from a file's refusal.
add_executable(enosys_xattrat enosys_xattrat.c)
add_executable(eperm_xattrat enosys_xattrat.c)
target_compile_definitions(eperm_xattrat PRIVATE XATTRAT_ERRNO=EPERM)
add_dependencies(storage_tests enosys_xattrat eperm_xattrat)
if(TYPECLIP_SANITIZE)
  foreach(launcher enosys_xattrat eperm_xattrat)
    target_compile_options(${launcher} PRIVATE -fno-sanitize=all)
    target_link_options(${launcher} PRIVATE -fno-sanitize=all)
  endforeach()
endif()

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

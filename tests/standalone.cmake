# The stand-alone entry, the one file with two entries, and the
# application resources.
typeclip_addon(standalone_probe TEST SOURCES standalone_probe.cpp)
target_include_directories(standalone_probe PRIVATE ${PROJECT_SOURCE_DIR}/frame)

typeclip_test(resources_format_test SOURCES resources_format.cpp
  LIBS rsrc_format be)
typeclip_test(resources_tool_test SOURCES resources_tool.cpp
  LIBS rsrc_format)
add_dependencies(resources_tool_test rsrc standalone_probe Harrowin Lodestrel Quennick)

typeclip_test(standalone_entries_test SOURCES standalone_entries.cpp
  LIBS rsrc_format ${CMAKE_DL_LIBS})
add_dependencies(standalone_entries_test standalone_probe Harrowin Lodestrel Quennick)

add_library(standalone_support STATIC standalone_support.cpp)
target_link_libraries(standalone_support PUBLIC typeclip_test_support)
typeclip_test(standalone_launch_test SOURCES standalone_launch.cpp
  LIBS standalone_support)
typeclip_test(standalone_install_test SOURCES standalone_install.cpp
  LIBS standalone_support)
add_dependencies(standalone_launch_test Harrowin Lodestrel Quennick)
add_dependencies(standalone_install_test Harrowin Lodestrel Quennick tracker)

add_library(lifecycle_observer MODULE lifecycle_observer.cpp)
set_target_properties(lifecycle_observer PROPERTIES PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
target_link_libraries(lifecycle_observer PRIVATE ${CMAKE_DL_LIBS})
typeclip_test(standalone_lifecycle_test SOURCES standalone_lifecycle.cpp
  LIBS standalone_support)
add_dependencies(standalone_lifecycle_test lifecycle_observer
  Harrowin Lodestrel Quennick tracker)

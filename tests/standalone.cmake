# The stand-alone entry, the one file with two entries, and the
# application resources.
typeclip_addon(standalone_probe TEST SOURCES standalone_probe.cpp)
target_include_directories(standalone_probe PRIVATE ${PROJECT_SOURCE_DIR}/frame)

typeclip_test(resources_format_test SOURCES resources_format.cpp
  LIBS rsrc_format be)
typeclip_test(resources_tool_test SOURCES resources_tool.cpp
  LIBS rsrc_format)
add_dependencies(resources_tool_test rsrc standalone_probe)

typeclip_test(standalone_entries_test SOURCES standalone_entries.cpp
  LIBS rsrc_format ${CMAKE_DL_LIBS})
add_dependencies(standalone_entries_test standalone_probe)

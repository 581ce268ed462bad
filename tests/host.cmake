# The tracker host, through the real executable. Two small images built only
# for these tests stand in for add-ons.
foreach(fixture probe_addon no_entry_addon)
  add_library(${fixture} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/${fixture}.cpp)
  set_target_properties(${fixture} PROPERTIES
    PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${fixture} PRIVATE -fno-gnu-unique)
  target_link_libraries(${fixture} PRIVATE be)
endforeach()

typeclip_test(host_run_test SOURCES host_run_test.cpp)
typeclip_test(host_tools_test SOURCES host_tools_test.cpp LIBS be)
add_dependencies(host_tools_test Lodestrel Quennick)
foreach(test host_run_test host_tools_test)
  add_dependencies(${test} tracker probe_addon no_entry_addon)
  target_compile_definitions(${test} PRIVATE
    PROBE_ADDON="$<TARGET_FILE:probe_addon>"
    NO_ENTRY_ADDON="$<TARGET_FILE:no_entry_addon>")
endforeach()

typeclip_test(host_outcome SOURCES host_outcome.cpp
  LIBS typeclip_addons_test_support)
add_dependencies(host_outcome tracker Lodestrel Harrowin Quennick fault_injector
  eperm_xattrat)

# The add-ons: the status report on its own, then the three deliverables
# run through the tracker host on real files.
# The report's own source, without the rest of the frame, which needs a
# deliverable's globals.
typeclip_test(addons_error_check SOURCES addons_error_check.cpp
  ${PROJECT_SOURCE_DIR}/frame/error_check.cpp LIBS be)
target_include_directories(addons_error_check PRIVATE ${PROJECT_SOURCE_DIR}/frame)

add_library(typeclip_addons_test_support STATIC addons_support.cpp)
target_link_libraries(typeclip_addons_test_support PUBLIC typeclip_test_support)

foreach(area paste)
  typeclip_test(addons_${area} SOURCES addons_${area}.cpp
    LIBS typeclip_addons_test_support)
  foreach(program tracker Lodestrel Harrowin Quennick addons_record)
    if(TARGET ${program})
      add_dependencies(addons_${area} ${program})
    endif()
  endforeach()
endforeach()

# Another reader and writer of the clipboard record, which the tests run.
add_executable(addons_record addons_record.cpp)
target_link_libraries(addons_record PRIVATE be)
set_target_properties(addons_record PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)

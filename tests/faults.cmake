# Faults, bad input and concurrency: the add-ons run through the tracker
# host on real file systems that fail for real (mounted in the scratch
# folder when the tests run as root), on hostile names and clipboard
# stores, and many at a time. The fuzz targets run briefly from here too.
add_executable(faults_clipboard_helper faults_clipboard_helper.cpp)
set_target_properties(faults_clipboard_helper PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
target_link_libraries(faults_clipboard_helper PRIVATE be)

# Swaps two folders as another user would, for the race tests.
add_executable(faults_exchange_helper faults_exchange_helper.c)
set_target_properties(faults_exchange_helper PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)

# Fails chosen system calls in a program under test (LD_PRELOAD), for the
# faults no real file system can be made to show.
add_library(fault_injector SHARED fault_injector.c)
set_target_properties(fault_injector PROPERTIES
  PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
target_link_libraries(fault_injector PRIVATE ${CMAKE_DL_LIBS})
# It runs inside the sanitizer's runtime as that starts (which already
# calls mkdir), so it is never instrumented itself.
if(TYPECLIP_SANITIZE)
  target_compile_options(fault_injector PRIVATE -fno-sanitize=all)
  target_link_options(fault_injector PRIVATE -fno-sanitize=all)
endif()

add_library(typeclip_faults_test_support STATIC faults_support.cpp)
target_link_libraries(typeclip_faults_test_support
  PUBLIC typeclip_addons_test_support)

foreach(test faults_filesystems faults_permissions faults_entries
    faults_clipboard_store faults_clipboard_folders faults_addon_trust
    faults_type_changes faults_undo concurrency_clipboard)
  typeclip_test(${test} SOURCES ${test}.cpp
    LIBS typeclip_faults_test_support)
  add_dependencies(${test} faults_clipboard_helper faults_exchange_helper
    fault_injector)
  foreach(program tracker Lodestrel Harrowin Quennick)
    if(TARGET ${program})
      add_dependencies(${test} ${program})
    endif()
  endforeach()
endforeach()

# The fuzz targets, built with clang in their own folder of this build the
# first time, each run for a few seconds; skipped without clang.
add_test(NAME fuzz_quick
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz 12
    --build ${PROJECT_BINARY_DIR} --fuzz-build ${PROJECT_BINARY_DIR}/fuzz)
set_tests_properties(fuzz_quick PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)

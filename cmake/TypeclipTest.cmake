# typeclip_test(NAME SOURCES src... [LIBS lib...] [LOCK resource])
# One GoogleTest program from tests/, registered with CTest test by test.
# Tests that share a LOCK never run at the same time.
# Tests find the built programs through TYPECLIP_BIN_DIR and
# TYPECLIP_LIB_DIR.
find_package(GTest REQUIRED)
include(GoogleTest)

function(typeclip_test name)
  cmake_parse_arguments(T "" "LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE typeclip_test_support ${T_LIBS}
    GTest::gtest GTest::gtest_main)
  set(properties TIMEOUT 120)
  if(T_LOCK)
    list(APPEND properties RESOURCE_LOCK ${T_LOCK})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

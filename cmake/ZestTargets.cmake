# Shared helpers for our own targets: warnings as errors on our code only.
function(zest_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # GCC 12 reports std::string concatenations as overlapping copies at -O2 (a known false
  # positive of its -Wrestrict); nothing of ours can be fixed by heeding it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# zest_add_test(NAME SOURCES file... [LIBS lib...]): one GoogleTest executable, registered with CTest.
function(zest_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_environment.cpp)
  zest_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # The assets this build makes, for tests run by hand without ZEST_ASSETS (support/built_assets.h).
  target_compile_definitions(${name} PRIVATE ZEST_TEST_BUILT_ASSETS="${PROJECT_BINARY_DIR}/assets")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ZEST_ASSETS=${PROJECT_BINARY_DIR}/assets")
endfunction()

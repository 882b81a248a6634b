# tessary_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [TIMEOUT s] [X11_TESTS filter])
# Builds one GoogleTest executable and registers each of its tests with ctest. Every test runs
# headless, in a UTF-8 locale and with its own APPDATA so no real configuration is touched
# (the test main sets these up: a ctest ENVIRONMENT list would lose all but its first entry,
# as test discovery splits the property list at its semicolons). Each test is labelled with the
# executable's name, so `ctest -L` picks a program's tests.
# The tests that X11_TESTS matches (a --gtest_filter pattern) need a real X display: they are
# left out of the headless ones and run together as the one test NAME_on_x11, on an Xvfb display
# of their own (tests/support/on_xvfb.sh), with the same label.
find_package(GTest REQUIRED)
include(GoogleTest)

function(tessary_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT;X11_TESTS" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tessary_test_support GTest::gtest GTest::gmock)
  set(headless_filter)
  if(T_X11_TESTS)
    set(headless_filter TEST_FILTER "-${T_X11_TESTS}")
    add_test(NAME ${name}_on_x11
      COMMAND ${PROJECT_SOURCE_DIR}/tests/support/on_xvfb.sh $<TARGET_FILE:${name}> --gtest_filter=${T_X11_TESTS})
    set_tests_properties(${name}_on_x11 PROPERTIES LABELS ${name} TIMEOUT ${T_TIMEOUT})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    ${headless_filter}
    PROPERTIES
      LABELS ${name}
      TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

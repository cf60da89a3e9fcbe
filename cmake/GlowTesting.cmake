# Helpers for the test folders: unit tests (GoogleTest), GUI tests under Xvfb, fuzz runs.
include(GoogleTest)
set(GLOWPANE_FUZZ_TOTAL_SECONDS 180 CACHE STRING "How long all fuzzers together run in the test suite")

# glow_add_gtest(NAME SOURCES... LIBS lib...)
function(glow_add_gtest name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} glow_test_fixtures GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    GLOW_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    GLOW_APP_DIR="${GLOWPANE_APP_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()

# glow_add_gui_test(NAME COMMAND cmd args... [TIMEOUT s] [WM] [WINDOW_MANAGER openbox|i3|xfwm4])
# Runs the command on its own Xvfb server (1280x800), so GUI tests can run in parallel.
# WM starts openbox first, for tests where stacking matters; WINDOW_MANAGER names another one.
function(glow_add_gui_test name)
  cmake_parse_arguments(arg "WM" "TIMEOUT;WINDOW_MANAGER" "COMMAND" ${ARGN})
  set(wm "")
  if(arg_WM)
    set(wm --wm)
  endif()
  if(arg_WINDOW_MANAGER)
    set(wm --wm=${arg_WINDOW_MANAGER})
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/xvfb-run.sh ${wm} -- ${arg_COMMAND})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS gui TIMEOUT ${arg_TIMEOUT}
    ENVIRONMENT "GLOW_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;GLOW_APP_DIR=${GLOWPANE_APP_DIR};QT_QPA_PLATFORM=xcb")
endfunction()

# glow_add_wayland_test(NAME COMMAND cmd args... [TIMEOUT s])
# Runs a test script that starts its own headless Wayland compositor (tests/wayland/wayland-lib.sh);
# it exits 77 (skipped) when the compositor is not installed.
function(glow_add_wayland_test name)
  cmake_parse_arguments(arg "" "TIMEOUT" "COMMAND" ${ARGN})
  add_test(NAME ${name} COMMAND ${arg_COMMAND})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "gui;wayland" TIMEOUT ${arg_TIMEOUT} SKIP_RETURN_CODE 77
    ENVIRONMENT "GLOW_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;GLOW_APP_DIR=${GLOWPANE_APP_DIR};GLOW_TESTS=${CMAKE_SOURCE_DIR}/tests")
endfunction()

# glow_add_fuzzer(NAME SOURCES... LIBS lib... CORPUS dir)
# Builds a libFuzzer target and runs it for a bounded time on its seed corpus.
function(glow_add_fuzzer name)
  cmake_parse_arguments(arg "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${work})
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${GLOWPANE_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10 ${work} ${arg_CORPUS})
  # The first report of undefined behaviour ends the run as a failure, like a crash.
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300
    ENVIRONMENT "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endfunction()

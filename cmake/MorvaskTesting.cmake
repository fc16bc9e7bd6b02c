# Helpers shared by tests/, bench/ and fuzz/.
include(GoogleTest)

set(MORVASK_TEST_TIMEOUT 120 CACHE STRING "Default timeout of one test, in seconds")
# A test process takes a few tenths of a second to start (a sanitised one the better part of a
# second), which for over a thousand tests of a few milliseconds outweighs the tests themselves;
# scripts/test runs each test program whole. Programs marked SPLIT (whole programs run as
# processes, waiting on their countdowns) keep one process per test in every build, so that
# their long tests spread over the processors.
option(MORVASK_TEST_PER_PROGRAM "Register each test program as one test of all its cases" OFF)
set(MORVASK_TEST_PROGRAM_TIMEOUT 1800 CACHE STRING
  "Timeout of one whole test program with MORVASK_TEST_PER_PROGRAM, in seconds")

# morvask_add_gtest(<name> SOURCES ... [LIBS ...] [QT] [SERIAL] [SPLIT] [TIMEOUT s]
#                   [ENVIRONMENT k=v ...] [LABELS ...] [FIXTURES_REQUIRED ...])
# QT: link the test main that runs a QApplication on the offscreen platform.
# SERIAL: run each test alone (real clicks on a shared machine need the processor to answer).
# SPLIT: one process per test even with MORVASK_TEST_PER_PROGRAM; started before the others.
# FIXTURES_REQUIRED: ctest fixtures (a test with FIXTURES_SETUP that makes, once per run, what
# every test of the program reads) that ctest runs first, also under -R.
function(morvask_add_gtest name)
  cmake_parse_arguments(T "QT;SERIAL;SPLIT" "TIMEOUT"
    "SOURCES;LIBS;ENVIRONMENT;LABELS;FIXTURES_REQUIRED" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${MORVASK_TEST_TIMEOUT})
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(T_QT)
    target_link_libraries(${name} PRIVATE morvask_test_main_qt)
  else()
    target_link_libraries(${name} PRIVATE morvask_test_main)
  endif()
  set(env QT_QPA_PLATFORM=offscreen ${T_ENVIRONMENT})
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  if(MORVASK_SANITIZE)
    list(APPEND env
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  if(MORVASK_TEST_PER_PROGRAM AND NOT T_SPLIT)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      TIMEOUT ${MORVASK_TEST_PROGRAM_TIMEOUT} ENVIRONMENT "${env}" LABELS "${T_LABELS}"
      RUN_SERIAL ${serial})
    if(T_FIXTURES_REQUIRED)
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES_REQUIRED}")
    endif()
    return()
  endif()
  # ctest starts the costliest tests first; the long ones then do not run on alone at the end.
  set(cost 0)
  if(T_SPLIT)
    set(cost ${T_TIMEOUT})
  endif()
  # gtest_discover_tests (CMake 3.25) unescapes the property list several times before it
  # writes set_tests_properties; these separators survive as one list, so every entry of the
  # environment (and every label) reaches the test (a plain list keeps only the first).
  string(REPLACE ";" "\\\\\\\\\\\\\;" env "${env}")
  string(REPLACE ";" "\\\\\\\\\\\\\;" labels "${T_LABELS}")
  set(fixtures)
  if(T_FIXTURES_REQUIRED)
    string(REPLACE ";" "\\\\\\\\\\\\\;" fixtures "${T_FIXTURES_REQUIRED}")
    set(fixtures FIXTURES_REQUIRED "${fixtures}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}" LABELS "${labels}" RUN_SERIAL ${serial}
               COST ${cost} ${fixtures})
endfunction()

# morvask_add_benchmark(<name> SOURCES ... [LIBS ...] [SMOKE_ARGS ...])
# Also registers a quick ctest run so that a benchmark that stops working is noticed.
function(morvask_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS;SMOKE_ARGS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  if(MORVASK_TESTS)
    add_test(NAME ${name}_smoke COMMAND ${name} --benchmark_min_time=0.001 ${B_SMOKE_ARGS})
    set_tests_properties(${name}_smoke PROPERTIES TIMEOUT 300 LABELS bench
      ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
endfunction()

# morvask_add_fuzzer(<name> SOURCES ... [LIBS ...] [MAX_LEN <bytes>])
# Built only with MORVASK_FUZZ; scripts/fuzz runs every target for a bounded time. MAX_LEN is the
# largest input the target takes: the source sees it as MORVASK_FUZZ_MAX_LEN, and scripts/fuzz
# lets libFuzzer make inputs up to it (else libFuzzer stops at its default or the largest seed).
function(morvask_add_fuzzer name)
  cmake_parse_arguments(F "" "MAX_LEN" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(F_MAX_LEN)
    target_compile_definitions(${name} PRIVATE MORVASK_FUZZ_MAX_LEN=${F_MAX_LEN})
  endif()
  set_target_properties(${name} PROPERTIES MORVASK_FUZZ_MAX_LEN "${F_MAX_LEN}")
  set_property(GLOBAL APPEND PROPERTY MORVASK_FUZZERS ${name})
endfunction()

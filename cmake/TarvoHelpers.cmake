# tarvo_library(NAME SOURCES... [DEPS ...])
#   One folder, one library. Public headers live beside the sources and are
#   included as "<folder>/<header>.h" from the source root.
function(tarvo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# tarvo_test(NAME SOURCES... [DEPS ...] [LABELS ...])
#   A GoogleTest executable registered with CTest. Tests run with the offscreen
#   Qt platform; parameterised suites name their cases (a name generator), and CTest lists
#   them under those names. PNG artefacts go to the folder TARVO_TEST_ARTIFACTS names
#   (the environment variable of that name, else TARVO_BINARY_DIR/test-artifacts).
#   The programs of TARVO_LONG_TESTS hold the cases that run longest (whole plans in the real program,
#   calibrations over a whole band): ctest starts their cases first, as it would from an earlier run's
#   times, so that a fresh clone's run does not end on them alone while the other cores wait.
set(TARVO_LONG_TESTS plan_e2e_test radiated_e2e_test conducted_e2e_test scpi_conducted_e2e_test
    scpi_radiated_e2e_test)
function(tarvo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(first "")
  if(name IN_LIST TARVO_LONG_TESTS)
    set(first COST 100)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    TARVO_PROGRAM_DIR="${TARVO_PROGRAM_DIR}"
    TARVO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TARVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Parameterised cases are listed under the names their suite gives them, never under the
  # printed bytes of their parameter.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    TEST_PREFIX ""
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${first})
endfunction()

# tarvo_program(NAME [SUBDIR dir])
#   Places a program's executable into the runnable program folder.
function(tarvo_program name)
  cmake_parse_arguments(ARG "" "SUBDIR" "" ${ARGN})
  if(ARG_SUBDIR)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TARVO_PROGRAM_DIR}/${ARG_SUBDIR})
  else()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TARVO_PROGRAM_DIR})
  endif()
endfunction()

# tarvo_tool(NAME SOURCES... [DEPS ...]) — a test or people's tool, built into build/bin.
function(tarvo_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# tarvo_fuzz(NAME SOURCES... [DEPS ...] CORPUS dir)
#   A libFuzzer target of the fuzz build (TARVO_BUILD_FUZZ, clang), built into build/fuzz and
#   listed for scripts/fuzz.sh with its seed corpus folder. In the test build the same sources are
#   built with a replaying main (cmake/fuzzreplay.cpp) into build/fuzzreplay, and the test
#   fuzzreplay_NAME runs every input of the seed corpus through them: an input that once broke the
#   target stays a test.
#   Each input of a target is bounded by its CPU time (cmake/fuzzcpulimit.cpp, linked in front of the
#   target's entry point; built without coverage).
if(TARVO_BUILD_FUZZ)
  add_library(tarvo_fuzz_cpulimit OBJECT ${PROJECT_SOURCE_DIR}/cmake/fuzzcpulimit.cpp)
  target_compile_options(tarvo_fuzz_cpulimit PRIVATE -fno-sanitize=fuzzer-no-link)
  # the bound's own check, a target whose "spin" input never ends (not one of the fuzz run's targets)
  add_executable(fuzz_cpulimit_check ${PROJECT_SOURCE_DIR}/cmake/fuzzcpulimitcheck.cpp)
  target_link_libraries(fuzz_cpulimit_check PRIVATE tarvo_fuzz_cpulimit)
  target_link_options(fuzz_cpulimit_check PRIVATE -fsanitize=fuzzer -Wl,--wrap=LLVMFuzzerTestOneInput)
  set_target_properties(fuzz_cpulimit_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(fuzz fuzz_cpulimit_check)
endif()
function(tarvo_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  if(TARVO_BUILD_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} tarvo_fuzz_cpulimit)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer -Wl,--wrap=LLVMFuzzerTestOneInput)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_dependencies(fuzz ${name})
    set_property(GLOBAL APPEND PROPERTY TARVO_FUZZ_TARGETS "${name}|${ARG_CORPUS}")
  elseif(TARVO_BUILD_TESTS)
    add_executable(${name}_replay ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/fuzzreplay.cpp)
    target_link_libraries(${name}_replay PRIVATE ${ARG_DEPS})
    target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR})
    set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzreplay)
    add_test(NAME fuzzreplay_${name} COMMAND ${name}_replay ${ARG_CORPUS})
    set_tests_properties(fuzzreplay_${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS fuzzreplay)
  endif()
endfunction()

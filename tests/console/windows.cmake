# The console's own tests against zentorik-cli.exe of this build, under Wine:
# the same test programs and tables that hold the Linux console, built by the
# Linux build beside this one (ZENTORIK_HOST_BUILD), with the program they
# run named by ZENTORIK_CONSOLE. Included from tests/CMakeLists.txt.
set(ZENTORIK_HOST_BUILD ${PROJECT_SOURCE_DIR}/build/linux CACHE PATH
    "The Linux build tree whose console tests also run the Windows console")
set(ZENTORIK_HOST_CONSOLE_TESTS ${ZENTORIK_HOST_BUILD}/tests/console/console_tests)

# Each Windows program a test runs, as a Linux program: a script that starts
# it under Wine in this build's prefix.
set(ZENTORIK_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
set(ZENTORIK_WINE_RUN ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh)
function(zentorik_wine_wrapper name exe)
  set(ZENTORIK_CLI_NAME ${name})
  set(ZENTORIK_CLI_EXE ${exe})
  get_filename_component(comm ${exe} NAME)
  string(SUBSTRING ${comm} 0 15 ZENTORIK_CLI_COMM)  # as Linux keeps a process's name
  configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-console.sh.in ${CMAKE_CURRENT_BINARY_DIR}/${name} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
endfunction()
zentorik_wine_wrapper(zentorik-cli ${ZENTORIK_RELEASE_CLI})
set(ZENTORIK_CLI_WRAPPER ${CMAKE_CURRENT_BINARY_DIR}/zentorik-cli)

add_test(NAME console_wine_server
         COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/wine-server-start.sh ${ZENTORIK_WINE_PREFIX}
                 ${ZENTORIK_WINE_LOADER})
set_tests_properties(console_wine_server PROPERTIES FIXTURES_SETUP wine_server TIMEOUT 120)

add_executable(render_formats_exe render_formats.cpp ${PROJECT_SOURCE_DIR}/tests/support/memory_sink.cpp)
set_target_properties(render_formats_exe PROPERTIES OUTPUT_NAME render_formats)
target_link_libraries(render_formats_exe PRIVATE zentorik_console_args zentorik_core zentorik_platform)
target_link_options(render_formats_exe PRIVATE -static)
zentorik_wine_wrapper(render_formats ${CMAKE_CURRENT_BINARY_DIR}/render_formats.exe)

# The tests that run the program; the others hold the shared sources
# in-process, and the Linux build runs them.
string(CONCAT ZENTORIK_RUNS_THE_CONSOLE
       "*Console.*:*BadArguments.*:*UnwritableOutput.*:*Cp1251Output.*:*HostileArguments.*"
       ":LanguageChoice.RussianBlocks*:LanguageChoice.EnglishMainJob*:*Repeat.*:*RepeatOverNothing.*"
       ":*ValuedOption.*:*Interrupt.*:*CarefulInterrupt.*:Info.*:Pinning.*:CompareCommand.*")
# What the Windows console does not share with the Linux one, by the system:
# the scheduler policies and nice values read from /proc (Windows has
# priority classes, and Wine passes none on to Linux), SIGTERM (Windows has
# none), a caller's ignored signals (Windows has no SIGPIPE to ignore: a
# closed pipe ends zentorik-cli.exe quietly whatever its parent ignores), the
# progress line on a pseudo-terminal, which Wine puts behind a console of its
# own, other work on the CPU, which Wine's processor times cannot tell apart
# from the program's, and command lines longer than Windows takes (32767
# characters).
string(CONCAT ZENTORIK_NOT_ON_WINDOWS
       "*RealTimePolicy.*:*Interrupt*term*:Interrupt.ASignalIgnoredAtTheStartStaysIgnored"
       ":*Progress.*:Pinning.OtherWorkOnTheCpuIsWarnedOfAfterTheResults"
       ":*HostileArguments*very_long*:*HostileArguments*ten_thousand_then_bad")
add_test(NAME console_tests_under_wine
         COMMAND ${ZENTORIK_HOST_CONSOLE_TESTS}
                 "--gtest_filter=${ZENTORIK_RUNS_THE_CONSOLE}-${ZENTORIK_NOT_ON_WINDOWS}")
set_tests_properties(console_tests_under_wine PROPERTIES
  ENVIRONMENT "ZENTORIK_CONSOLE=${ZENTORIK_CLI_WRAPPER};ZENTORIK_CONSOLE_NAME=zentorik-cli"
  TIMEOUT 900)

find_program(ZENTORIK_PYTHON3 NAMES python3 NO_CMAKE_FIND_ROOT_PATH)
set(ZENTORIK_DEBIAN_PYTHON3 /usr/bin/python3)
# The records as JSON parsers read them, and the formats through their own
# parsers, from the Windows console and its renderer.
add_test(NAME console_json_under_wine
         COMMAND ${ZENTORIK_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/json_output_test.py ${ZENTORIK_CLI_WRAPPER})
# The processor's identity as the Windows console reads it, against what
# Linux says of the same machine.
add_test(NAME console_identity_under_wine
         COMMAND ${ZENTORIK_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/identity_test.py ${ZENTORIK_CLI_WRAPPER} --windows)
set_tests_properties(console_identity_under_wine PROPERTIES FIXTURES_REQUIRED wine_server TIMEOUT 300)
add_test(NAME console_formats_under_wine
         COMMAND ${ZENTORIK_DEBIAN_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/formats_test.py
                 ${ZENTORIK_CLI_WRAPPER} ${CMAKE_CURRENT_BINARY_DIR}/render_formats
                 ${PROJECT_SOURCE_DIR}/console/zentorik-records.schema.json)
set_tests_properties(console_json_under_wine console_formats_under_wine PROPERTIES TIMEOUT 600
                     ENVIRONMENT "ZENTORIK_CONSOLE_NAME=zentorik-cli")
set_tests_properties(console_tests_under_wine console_json_under_wine console_formats_under_wine PROPERTIES
                     FIXTURES_REQUIRED wine_server)
# --output's file when the run is stopped by Ctrl-C or ends by SIGTERM.
add_test(NAME console_output_signal_under_wine
         COMMAND ${ZENTORIK_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/output_signal_wine_test.py ${ZENTORIK_CLI_WRAPPER})
set_tests_properties(console_output_signal_under_wine PROPERTIES FIXTURES_REQUIRED wine_server TIMEOUT 300)

# The console's wide-character write, seen on a console of the test's own
# (Wine's conhost, which needs the X display the UI tests use).
add_executable(console_screen_tests console_screen_test.cpp)
target_link_libraries(console_screen_tests PRIVATE GTest::gtest_main)
target_link_options(console_screen_tests PRIVATE -static)
target_compile_definitions(console_screen_tests PRIVATE ZENTORIK_CLI_EXE="${ZENTORIK_RELEASE_CLI}")
add_dependencies(console_screen_tests zentorik_cli)
add_test(NAME console_screen_tests COMMAND console_screen_tests)
set_tests_properties(console_screen_tests PROPERTIES RUN_SERIAL TRUE TIMEOUT 120)

# zentorik time under Wine: in the 64-bit build the same outside view as on
# Linux (each refusal and probed fault one line and status 2, the figures'
# shape in text, JSON, CSV and Prometheus, compare reading two runs); in the
# 32-bit build the one line saying the command needs the 64-bit build.
if(ZENTORIK_HAVE_ZYDIS)
  add_test(NAME console_time_under_wine
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/time_test.sh ${ZENTORIK_CLI_WRAPPER}
                   ${PROJECT_SOURCE_DIR}/console/zentorik-records.schema.json)
  set_tests_properties(console_time_under_wine PROPERTIES FIXTURES_REQUIRED wine_server TIMEOUT 600)
else()
  add_test(NAME console_time_needs_64_bit
           COMMAND sh -c "LC_ALL=C \"$1\" --lang en time 'add rax, rbx' >/dev/null 2>\"$2\"; status=$?; \
test $status -eq 2 && test $(wc -l <\"$2\") -eq 1 && grep -q 'needs the 64-bit build' \"$2\""
                   sh ${ZENTORIK_CLI_WRAPPER} ${CMAKE_CURRENT_BINARY_DIR}/time-needs-64-bit.err)
  set_tests_properties(console_time_needs_64_bit PROPERTIES FIXTURES_REQUIRED wine_server TIMEOUT 120)
endif()

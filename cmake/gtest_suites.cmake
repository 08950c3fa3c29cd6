# Lists the test suites of a GoogleTest program and writes one ctest test per suite, each running
# that suite's tests in one process.
#
#   cmake -DPROGRAM=path/to/x_tests -DOUTPUT=path/to/x_tests_suites.cmake -P gtest_suites.cmake
#
# Run after each link of the program, as ctest reads OUTPUT.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${errors}")
endif()
get_filename_component(program_name "${PROGRAM}" NAME)
string(REPLACE "\n" ";" lines "${listing}")
set(tests "")
foreach(line IN LISTS lines)
  # A suite is a line of its own that ends in a dot, perhaps followed by its type parameter; test
  # names are indented below it, and gtest_main's greeting has no dot at its end.
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND tests
      "add_test([=[${program_name}.${suite}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${suite}.*]=])\n"
      "set_tests_properties([=[${program_name}.${suite}]=] PROPERTIES TIMEOUT 600)\n")
  endif()
endforeach()
if(tests STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} lists no test suite")
endif()
file(WRITE "${OUTPUT}" "${tests}")

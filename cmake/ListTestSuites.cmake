# Run by CTest before it reads the tests (see skarnholm_test_program): lists the test program's suites
# and writes one test per suite to SUITES_FILE, so that a suite's tests share one process start.
# Inputs: PROGRAM, WORKING_DIRECTORY, SUITES_FILE, LABEL (the program's label), PROPERTIES (a list of
# property names and values, a value's own list joined with "|"), LAUNCHER (a command the program is
# started through, or nothing), NETWORK_SUITES and LONG_SUITES (suites that carry the label "network"
# or "long" beside LABEL).
execute_process(
  COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its tests (${result}):\n${errors}")
endif()

get_filename_component(program_name "${PROGRAM}" NAME)
set(command "")
foreach(word IN LISTS LAUNCHER ITEMS "${PROGRAM}")
  string(APPEND command " [==[${word}]==]")
endforeach()
set(script "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column and ends its name with a dot; typed suites add a comment.
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    # Two programs may hold suites of one name: the program's name keeps the tests apart.
    set(test "${program_name}.${suite}")
    set(labels ${LABEL})
    # CTest reads this without the policies that would allow if(IN_LIST).
    list(FIND NETWORK_SUITES "${suite}" network_at)
    if(network_at GREATER -1)
      list(APPEND labels network)
    endif()
    list(FIND LONG_SUITES "${suite}" long_at)
    set(cost 0)
    if(long_at GREATER -1)
      list(APPEND labels long)
      # A fresh build has no measured times: the long suites start first rather than end the run alone.
      set(cost 100)
    endif()
    string(APPEND script
      "add_test([==[${test}]==]${command} [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES LABELS [==[${labels}]==] COST ${cost})\n")
    set(properties "${PROPERTIES}")
    while(properties)
      list(POP_FRONT properties name value)
      string(REPLACE "|" ";" value "${value}")
      string(APPEND script "set_tests_properties([==[${test}]==] PROPERTIES ${name} [==[${value}]==])\n")
    endwhile()
  endif()
endforeach()
if(script STREQUAL "")
  message(FATAL_ERROR "${program_name} lists no test suite")
endif()
file(WRITE "${SUITES_FILE}" "${script}")

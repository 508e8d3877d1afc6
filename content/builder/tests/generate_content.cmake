# The setup test of the content tests: generates the sample content once for the whole test run into
# FOLDER with CONTENTGEN and WAYFORGE, emptying the folder first so that nothing of an earlier run
# passes for this one's.
file(REMOVE_RECURSE ${FOLDER})
execute_process(COMMAND ${CONTENTGEN} ${FOLDER} ${WAYFORGE} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "contentgen could not generate the content in ${FOLDER}: ${result}")
endif()

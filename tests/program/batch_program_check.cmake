# Runs PROGRAM with ARGS ("|"-separated) in a fresh WORK_DIR and checks its exit status
# against EXPECTED_STATUS and its standard error against EXPECTED_ERROR (a plain text
# that must appear; empty: nothing may be printed there), and counts the files it left
# against EXPECTED_FILES.
string(REPLACE "|" ";" arguments "${ARGS}")
string(REPLACE "|" ";" emulator "${EMULATOR}")  # qemu or wine in a cross build
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND ${emulator} "${PROGRAM}" ${arguments}
  WORKING_DIRECTORY "${WORK_DIR}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE error)
if(NOT status STREQUAL "${EXPECTED_STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECTED_STATUS}\nstdout: ${output}\nstderr: ${error}")
endif()
if(EXPECTED_ERROR STREQUAL "")
  if(NOT error STREQUAL "")
    message(FATAL_ERROR "unexpected standard error: ${error}")
  endif()
else()
  string(FIND "${error}" "${EXPECTED_ERROR}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "standard error lacks \"${EXPECTED_ERROR}\": ${error}")
  endif()
endif()
file(GLOB_RECURSE written RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
list(LENGTH written written_count)
if(NOT written_count EQUAL EXPECTED_FILES)
  message(FATAL_ERROR "wrote ${written_count} files, expected ${EXPECTED_FILES}: ${written}")
endif()
message(STATUS "status ${status}; wrote: ${written}")

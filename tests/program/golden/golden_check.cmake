# Runs vorn-batch (PROGRAM, through EMULATOR when cross-built) on DESIGN with its own
# seed in a fresh WORK_DIR (a matrix it cannot reproduce allowed, as one design has
# such a matrix on purpose) and compares the data file, the information report and the
# setup file byte for byte with EXPECTED_DIR/NAME.TXT, NAME_INFO.TXT and NAME_SETUP.TXT.
# With FORMAT long, the data file is written long and compared with EXPECTED_DIR/long/NAME.TXT.
# A wide run of a design with EXPECTED_DIR/NAME_COMPLETE.TXT (one with missing values)
# also writes the complete data (--complete) and compares it.
get_filename_component(name "${DESIGN}" NAME_WE)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
string(REPLACE "|" ";" emulator "${EMULATOR}")
set(format_args "")
set(data_dir "${EXPECTED_DIR}")
set(suffixes "" "_INFO" "_SETUP")
if(FORMAT STREQUAL "long")
  set(format_args --format long)
  set(data_dir "${EXPECTED_DIR}/long")
elseif(EXISTS "${EXPECTED_DIR}/${name}_COMPLETE.TXT")
  set(format_args --complete)
  list(APPEND suffixes "_COMPLETE")
endif()
execute_process(COMMAND ${emulator} "${PROGRAM}" -q --allow-inexact-correlations ${format_args} "${DESIGN}"
  -o "${name}.TXT"
  WORKING_DIRECTORY "${WORK_DIR}"
  RESULT_VARIABLE status
  ERROR_VARIABLE error)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "vorn-batch ended with ${status}: ${error}")
endif()
foreach(suffix IN LISTS suffixes)
  set(written "${WORK_DIR}/${name}${suffix}.TXT")
  set(expected "${EXPECTED_DIR}/${name}${suffix}.TXT")
  if(suffix STREQUAL "")
    set(expected "${data_dir}/${name}.TXT")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${written}" "${expected}" RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${name}${suffix}.TXT differs from ${expected}")
  endif()
endforeach()

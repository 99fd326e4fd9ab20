# Runs the C# sample under mono: record_layout's output first, then the
# sample with it.
#
#   cmake -DMONO=... -DSAMPLE=sample.exe -DLAYOUT=record_layout
#         -DLIBRARY_DIR=... -P run_sample.cmake
get_filename_component(work "${SAMPLE}" DIRECTORY)
execute_process(COMMAND "${LAYOUT}" OUTPUT_FILE "${work}/record_layout.txt"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "record_layout failed: ${status}")
endif()
set(ENV{LD_LIBRARY_PATH} "${LIBRARY_DIR}")
execute_process(COMMAND "${MONO}" "${SAMPLE}" --layout "${work}/record_layout.txt"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the C# sample failed: ${status}")
endif()

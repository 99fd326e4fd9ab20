# Runs a C# program of this folder under mono against the build's library,
# with ARGUMENTS; with LAYOUT, record_layout's output is made first and
# handed to it.
#
#   cmake -DMONO=... -DPROGRAM=checks.exe [-DLAYOUT=record_layout]
#         [-DARGUMENTS=...] -DLIBRARY_DIR=... -P run_sample.cmake
get_filename_component(work "${PROGRAM}" DIRECTORY)
set(arguments ${ARGUMENTS})
if(LAYOUT)
  execute_process(COMMAND "${LAYOUT}" OUTPUT_FILE "${work}/record_layout.txt"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "record_layout failed: ${status}")
  endif()
  set(arguments "${work}/record_layout.txt")
endif()
set(ENV{LD_LIBRARY_PATH} "${LIBRARY_DIR}")
execute_process(COMMAND "${MONO}" "${PROGRAM}" ${arguments} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed: ${status}")
endif()

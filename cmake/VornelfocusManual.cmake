# Makes the tool's manual page, vornelfocus(1), from what the built tool
# prints: help2man turns `vornelfocus --help` into the page, and each
# command listed under "commands:" there adds its own `--help` as a section
# of COMMANDS, kept as printed. A command whose help cannot be had is left
# out rather than failing the build; the page itself must be made.
#
#   cmake -DTOOL=<vornelfocus> -DHELP2MAN=<help2man> -DVERSION=1.2.3
#         -DNAME="<one line>" -DOUTPUT=<vornelfocus.1>
#         [-DEXTRA_INCLUDE=<help2man include file>] -P VornelfocusManual.cmake
#
# EXTRA_INCLUDE adds sections written by hand (SYNOPSIS, EXAMPLES, SEE ALSO).
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${TOOL}" --help
  RESULT_VARIABLE result OUTPUT_VARIABLE help ERROR_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} --help failed (${result})")
endif()

# The command names: the first word of each indented line of the block that
# "commands:" opens, up to the next blank line.
string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" help_lines "${help}")
set(commands "")
set(in_commands OFF)
foreach(line IN LISTS help_lines)
  if(line MATCHES "^commands:[ ]*$")
    set(in_commands ON)
  elseif(in_commands AND line MATCHES "^[ ]+([a-z][a-z0-9-]*)( |$)")
    list(APPEND commands "${CMAKE_MATCH_1}")
  elseif(in_commands AND line STREQUAL "")
    set(in_commands OFF)
  endif()
endforeach()

# Each command's help as preformatted text: backslashes and lines that
# begin with a control character are escaped for roff.
set(include "[COMMANDS]\n")
foreach(command IN LISTS commands)
  execute_process(COMMAND "${TOOL}" ${command} --help
    RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_QUIET)
  if(NOT result EQUAL 0 OR text STREQUAL "")
    continue()
  endif()
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(APPEND include ".SS \"${command}\"\n.nf\n${text}\n.fi\n")
endforeach()
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
set(include_file "${output_dir}/vornelfocus.1.include")
set(extra "")
if(EXTRA_INCLUDE)
  file(READ "${EXTRA_INCLUDE}" extra)
  string(APPEND extra "\n")
endif()
if(commands STREQUAL "")
  file(WRITE "${include_file}" "${extra}")
else()
  file(WRITE "${include_file}" "${extra}${include}")
endif()

execute_process(COMMAND "${HELP2MAN}" --no-info --section=1 "--name=${NAME}"
    "--version-string=${VERSION}" "--include=${include_file}" --output "${OUTPUT}" "${TOOL}"
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "help2man failed (${result}): ${errors}")
endif()

# The usage lines that open --help are the SYNOPSIS (written out in full in
# EXTRA_INCLUDE): help2man takes only "Usage:" there, so the DESCRIPTION
# would begin with them; it begins with the prose that follows them.
file(READ "${OUTPUT}" page)
string(REGEX REPLACE "\\.SH DESCRIPTION\nusage: [^\n]*\n(\\.IP\n[^\n]*\n)*\\.PP\n"
  ".SH DESCRIPTION\n" described "${page}")
if(described STREQUAL page)
  message(FATAL_ERROR "the DESCRIPTION of ${OUTPUT} does not begin with the usage lines")
endif()
file(WRITE "${OUTPUT}" "${described}")

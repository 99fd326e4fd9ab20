# Checks what a built library shows the loader.
#
#   cmake -DKIND=pe  -DLIBRARY=vornelfocus.dll -DOBJDUMP=... -DWINDRES=...
#         -DEXPORTS=a;b -DALLOWED_IMPORTS=KERNEL32.dll;msvcrt.dll -DVERSION=1.0.0
#         -P check_library.cmake
#   cmake -DKIND=elf -DLIBRARY=libvornelfocus.so -DNM=... -DEXPORTS=a;b
#         -P check_library.cmake
#
# pe:  the export table holds exactly EXPORTS, by their plain names; every
#      imported DLL is one of ALLOWED_IMPORTS (case does not matter); the
#      version resource carries VERSION.
# elf: the defined dynamic symbols are exactly EXPORTS.
cmake_minimum_required(VERSION 3.25)

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${LIBRARY}: ${text}")
endfunction()

function(run_tool out)
  execute_process(COMMAND ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    fail("'${command}' failed (${result}): ${errors}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

function(compare_names what found expected)
  list(SORT found)
  list(SORT expected)
  if(NOT found STREQUAL expected)
    string(REPLACE ";" " " found_text "${found}")
    string(REPLACE ";" " " expected_text "${expected}")
    fail("${what} are [${found_text}], expected [${expected_text}]")
  endif()
endfunction()

if(NOT EXISTS "${LIBRARY}")
  fail("no such file")
endif()

if(KIND STREQUAL "pe")
  run_tool(dump "${OBJDUMP}" -p "${LIBRARY}")
  string(REPLACE "\r" "" dump "${dump}")
  string(REPLACE "\n" ";" lines "${dump}")

  # Names listed under "[Ordinal/Name Pointer] Table", up to a blank line.
  set(exported "")
  set(in_table OFF)
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(in_table ON)
    elseif(in_table)
      if(line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
        list(APPEND exported "${CMAKE_MATCH_1}")
      else()
        set(in_table OFF)
      endif()
    endif()
  endforeach()
  compare_names("exported names" "${exported}" "${EXPORTS}")

  set(imported "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*DLL Name: (.+)$")
      list(APPEND imported "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(imported STREQUAL "")
    fail("no import table found")
  endif()
  string(TOLOWER "${ALLOWED_IMPORTS}" allowed)
  foreach(dll IN LISTS imported)
    string(TOLOWER "${dll}" lower)
    if(NOT lower IN_LIST allowed)
      fail("imports ${dll}, which is not a system DLL")
    endif()
  endforeach()

  run_tool(resources "${WINDRES}" --input "${LIBRARY}" --output-format rc)
  if(NOT resources MATCHES "VALUE \"FileVersion\", \"${VERSION}\"")
    fail("no version resource with FileVersion ${VERSION}")
  endif()
  if(NOT resources MATCHES "VALUE \"ProductVersion\", \"${VERSION}\"")
    fail("no version resource with ProductVersion ${VERSION}")
  endif()
elseif(KIND STREQUAL "elf")
  run_tool(symbols "${NM}" -D --defined-only "${LIBRARY}")
  string(REPLACE "\n" ";" lines "${symbols}")
  set(defined "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^ ]+)$")
      list(APPEND defined "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  compare_names("defined dynamic symbols" "${defined}" "${EXPORTS}")
else()
  fail("KIND must be pe or elf")
endif()

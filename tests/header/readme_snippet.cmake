# Compiles the first C block of README.md against the public header, as the
# body of readme_snippet.c.in's function; run at test time, so that the
# README as it is now is checked.
#
#   cmake -DREADME=... -DTEMPLATE=... -DOUT=... -DCOMPILER=... -DINCLUDE=...
#         "-DFLAGS=..." -P readme_snippet.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${README}" readme)
string(FIND "${readme}" "\n```c\n" begin)
if(begin EQUAL -1)
  message(FATAL_ERROR "README.md has no C block (a line ```c)")
endif()
math(EXPR begin "${begin} + 6")
string(SUBSTRING "${readme}" ${begin} -1 rest)
string(FIND "${rest}" "\n```" end)
if(end EQUAL -1)
  message(FATAL_ERROR "README.md's C block has no end")
endif()
string(SUBSTRING "${rest}" 0 ${end} snippet)
file(READ "${TEMPLATE}" template)
string(REPLACE "README_C_BLOCK" "${snippet}" source "${template}")
file(WRITE "${OUT}" "${source}")
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
execute_process(COMMAND "${COMPILER}" ${flags} -I "${INCLUDE}" -c "${OUT}" -o "${OUT}.o"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "README.md's C block does not compile against the header (${OUT})")
endif()

# Compiles the README's first block of one language as it stands, pasted
# into a template where the line README_BLOCK is: run at test time, so that
# the README of the checkout is what is checked.
#
#   cmake -DREADME=README.md -DBLOCK=c -DTEMPLATE=snippet.c.in -DOUT=snippet.c
#         -DCOMPILER=cc "-DARGUMENTS=-std=c89|-Werror|...|-c" -P snippet.cmake
#
# ARGUMENTS are the compiler's, separated by |; the source comes last.
cmake_minimum_required(VERSION 3.25)
file(READ "${README}" readme)
set(fence "\n```${BLOCK}\n")
string(FIND "${readme}" "${fence}" begin)
if(begin EQUAL -1)
  message(FATAL_ERROR "README.md has no ${BLOCK} block (a line ```${BLOCK})")
endif()
string(LENGTH "${fence}" length)
math(EXPR begin "${begin} + ${length}")
string(SUBSTRING "${readme}" ${begin} -1 rest)
string(FIND "${rest}" "\n```" end)
if(end EQUAL -1)
  message(FATAL_ERROR "README.md's ${BLOCK} block has no end")
endif()
string(SUBSTRING "${rest}" 0 ${end} snippet)
file(READ "${TEMPLATE}" template)
string(REPLACE "README_BLOCK" "${snippet}" source "${template}")
file(WRITE "${OUT}" "${source}")
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
execute_process(COMMAND "${COMPILER}" ${arguments} "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "README.md's ${BLOCK} block does not compile as shown (${OUT})")
endif()

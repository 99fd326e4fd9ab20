# Compiler settings shared by every target of the project.
#
# Floating point is part of the library's contract: every double operation
# is one IEEE 754 operation in the order the code gives. So no fused
# multiply-add on any target, and SSE2 rather than the x87 unit on 32-bit
# x86, whose wider intermediates would change last bits.

add_compile_options(-ffp-contract=off)

if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|X86|AMD64|x86_64)$")
  add_compile_options(-msse2 -mfpmath=sse)
endif()

set(VORNELFOCUS_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wcast-qual)
if(VORNELFOCUS_WERROR)
  list(APPEND VORNELFOCUS_WARNINGS -Werror)
endif()

# Applies the project's warnings to a target of its own.
function(vornelfocus_warnings target)
  target_compile_options(${target} PRIVATE ${VORNELFOCUS_WARNINGS})
endfunction()

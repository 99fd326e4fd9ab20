# The host of host_msvc.c, built as a Visual C++ project builds a host:
# clang for the *-pc-windows-msvc target, linked by lld-link against an
# import library in Microsoft's format. Two programs, one per import
# library a Windows host may be given: host_msvc against vornelfocus.lib,
# host_msvc_dll_a against the mingw-w64 libvornelfocus.dll.a (which lld-link
# takes only with /SAFESEH:NO on 32-bit x86). There is no MSVC C runtime
# here: the program uses none, and its KERNEL32 import library is made by
# the same LLVM dlltool from the list of functions it calls.
find_program(VORNELFOCUS_CLANG_MSVC NAMES clang clang-14 REQUIRED)
find_program(VORNELFOCUS_LLD_LINK NAMES lld-link lld-link-14 REQUIRED)

include("${CMAKE_CURRENT_LIST_DIR}/msvc_kernel32.cmake")
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(msvc_target i686-pc-windows-msvc)
  set(msvc_machine x86)
  set(msvc_dll_a_options /safeseh:no)
else()
  set(msvc_target x86_64-pc-windows-msvc)
  set(msvc_machine x64)
  set(msvc_dll_a_options "")
endif()

set(msvc_dir "${CMAKE_CURRENT_BINARY_DIR}/msvc")
vornelfocus_msvc_kernel32_def("${msvc_dir}/kernel32.def" ${CMAKE_SIZEOF_VOID_P})
get_target_property(msvc_llvm_dlltool_machine vornelfocus VORNELFOCUS_LLVM_MACHINE)
get_target_property(msvc_implib vornelfocus VORNELFOCUS_MSVC_IMPLIB)

add_custom_command(OUTPUT "${msvc_dir}/kernel32.lib"
  COMMAND "${VORNELFOCUS_LLVM_DLLTOOL}" -m ${msvc_llvm_dlltool_machine} --kill-at
    -d "${msvc_dir}/kernel32.def" -l "${msvc_dir}/kernel32.lib"
  DEPENDS "${msvc_dir}/kernel32.def"
  VERBATIM)

add_custom_command(OUTPUT "${msvc_dir}/host_msvc.obj"
  COMMAND "${VORNELFOCUS_CLANG_MSVC}" --target=${msvc_target} -std=c89 -O2
    -Wall -Wextra -pedantic -Werror -Wundef -ffreestanding -mno-stack-arg-probe
    -I "${PROJECT_SOURCE_DIR}/include"
    -c "${CMAKE_CURRENT_SOURCE_DIR}/host_msvc.c" -o "${msvc_dir}/host_msvc.obj"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/host_msvc.c" "${PROJECT_SOURCE_DIR}/include/vornelfocus.h"
  VERBATIM)

set(msvc_link "${VORNELFOCUS_LLD_LINK}" /nologo /machine:${msvc_machine} /subsystem:console
  /entry:host_main /nodefaultlib "${msvc_dir}/host_msvc.obj" "${msvc_dir}/kernel32.lib")
add_custom_command(OUTPUT "${msvc_dir}/host_msvc.exe"
  COMMAND ${msvc_link} "${msvc_implib}" "/out:${msvc_dir}/host_msvc.exe"
  DEPENDS "${msvc_dir}/host_msvc.obj" "${msvc_dir}/kernel32.lib" vornelfocus
  VERBATIM)
add_custom_command(OUTPUT "${msvc_dir}/host_msvc_dll_a.exe"
  COMMAND ${msvc_link} ${msvc_dll_a_options} "$<TARGET_LINKER_FILE:vornelfocus>"
    "/out:${msvc_dir}/host_msvc_dll_a.exe"
  DEPENDS "${msvc_dir}/host_msvc.obj" "${msvc_dir}/kernel32.lib" vornelfocus
  VERBATIM)
add_custom_target(vornelfocus_host_msvc ALL
  DEPENDS "${msvc_dir}/host_msvc.exe" "${msvc_dir}/host_msvc_dll_a.exe")

foreach(program host_msvc host_msvc_dll_a)
  add_test(NAME ${program} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} "${msvc_dir}/${program}.exe")
  set_tests_properties(${program} PROPERTIES WORKING_DIRECTORY "$<TARGET_FILE_DIR:vornelfocus>")
endforeach()

# The header as such a host's compiler sees it, in every C and C++ standard:
# the record is the 40-byte BITMAPINFOHEADER and the exports keep their
# signatures (the compile-time checks of tests/header/include_header.c).
foreach(standard c89 c99 c11 c++98 c++03 c++11 c++14 c++17 c++20)
  set(as_language "")
  if(standard MATCHES "^c\\+\\+")
    set(as_language -x c++)
  endif()
  add_test(NAME header.msvc.${standard}
    COMMAND "${VORNELFOCUS_CLANG_MSVC}" --target=${msvc_target} ${as_language} -std=${standard}
      -Wall -Wextra -pedantic -Werror -Wundef -I "${PROJECT_SOURCE_DIR}/include"
      -fsyntax-only "${PROJECT_SOURCE_DIR}/tests/header/include_header.c")
  set_tests_properties(header.msvc.${standard} PROPERTIES LABELS header)
endforeach()

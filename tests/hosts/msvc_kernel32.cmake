# The KERNEL32 functions that host_msvc.c calls, as the names of an import
# library made by LLVM's dlltool (--kill-at): on 32-bit x86 each __stdcall
# name carries the bytes of its arguments, on x64 the names are plain.
#
#   vornelfocus_msvc_kernel32_def(<file> <pointer size>)
function(vornelfocus_msvc_kernel32_def file pointer_size)
  set(exports
    ExitProcess@4 FreeLibrary@4 GetCommandLineA@0 GetProcAddress@8 GetStdHandle@4
    LoadLibraryA@4 WriteFile@20)
  if(NOT pointer_size EQUAL 4)
    list(TRANSFORM exports REPLACE "@[0-9]+$" "")
  endif()
  string(REPLACE ";" "\n    " lines "${exports}")
  file(WRITE "${file}" "LIBRARY KERNEL32.dll\nEXPORTS\n    ${lines}\n")
endfunction()

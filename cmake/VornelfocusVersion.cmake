# The version has one home: the macros of the public header, which hosts see
# as VORNELFOCUS_VERSION_*. The build reads them before project() and passes
# them on as PROJECT_VERSION (SONAME, DLL version resource, pkg-config file,
# CMake package version, packages).
#
# Sets vornelfocus_version ("MAJOR.MINOR.PATCH").

file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../include/vornelfocus.h" vornelfocus_version_lines
  REGEX "^#define VORNELFOCUS_VERSION_(MAJOR|MINOR|PATCH|STRING) ")

foreach(part MAJOR MINOR PATCH)
  set(vornelfocus_version_${part} "")
  foreach(line IN LISTS vornelfocus_version_lines)
    if(line MATCHES "^#define VORNELFOCUS_VERSION_${part} +([0-9]+)$")
      set(vornelfocus_version_${part} "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(vornelfocus_version_${part} STREQUAL "")
    message(FATAL_ERROR "include/vornelfocus.h: no numeric VORNELFOCUS_VERSION_${part}")
  endif()
endforeach()

set(vornelfocus_version
  "${vornelfocus_version_MAJOR}.${vornelfocus_version_MINOR}.${vornelfocus_version_PATCH}")

# The string macro must spell the same version, or hosts would print one
# version and link another.
set(vornelfocus_version_string_found OFF)
foreach(line IN LISTS vornelfocus_version_lines)
  if(line MATCHES "^#define VORNELFOCUS_VERSION_STRING +\"([^\"]*)\"$")
    set(vornelfocus_version_string_found ON)
    if(NOT CMAKE_MATCH_1 STREQUAL vornelfocus_version)
      message(FATAL_ERROR "include/vornelfocus.h: VORNELFOCUS_VERSION_STRING is \"${CMAKE_MATCH_1}\", "
        "but the number macros say ${vornelfocus_version}")
    endif()
  endif()
endforeach()
if(NOT vornelfocus_version_string_found)
  message(FATAL_ERROR "include/vornelfocus.h: no VORNELFOCUS_VERSION_STRING")
endif()

unset(vornelfocus_version_lines)
unset(vornelfocus_version_string_found)

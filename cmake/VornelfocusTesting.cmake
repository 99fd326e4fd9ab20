# The one way a test or benchmark program of the project is built:
#
#   vornelfocus_test_program(<name> <source>...
#     [LIBRARIES <library>...]      besides the library's internal target
#     [INCLUDE_DIRECTORIES <dir>...]
#     [DISCOVER_TESTS])             each GoogleTest test a CTest test
#
# Every such program links vornelfocus_internal (the static copy of the
# library with src/ on the include path: the internals and the platform seam
# are reachable), gets the project's warnings, and, with
# DISCOVER_TESTS, has its tests listed when CTest runs them (PRE_TEST, so
# cross builds list them through their emulator at test time).
include(GoogleTest)

function(vornelfocus_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "DISCOVER_TESTS" "" "LIBRARIES;INCLUDE_DIRECTORIES")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE vornelfocus_internal ${arg_LIBRARIES})
  if(arg_INCLUDE_DIRECTORIES)
    target_include_directories(${name} PRIVATE ${arg_INCLUDE_DIRECTORIES})
  endif()
  vornelfocus_warnings(${name})
  if(arg_DISCOVER_TESTS)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
  endif()
endfunction()

# Checks an installed vornelfocus tree the way host projects take it in.
#
#   cmake -DSTEP=<step> -DPREFIX=<installed tree> -DWORK=<scratch folder>
#         [-DVERSION=1.2.3] [...] -P check.cmake
#
# Steps:
#   install      installs the build BUILD_DIR under PREFIX (emptied first)
#   layout       PREFIX holds exactly the files of LAYOUT (a layout-*.txt;
#                LIBDIR, CONFIG, TOOL and MAN fill it in), links included;
#                with PACKAGE only the lines "[PACKAGE] file" count
#   find_package the host project finds the package under PREFIX by the
#                standard search, asking for VERSION, builds and runs
#   reject_major find_package refuses when asked for the next major version
#   subproject   the host project builds SOURCE_DIR as a subproject, which
#                adds no tests and installs nothing, and runs
#   pkg_config   the host compiled and linked with the flags of
#                `pkg-config --cflags --libs vornelfocus` alone, then run
#   msvc_host    the host project of msvc-host/ (clang for MSVC_TARGET,
#                lld-link) finds the package of a Windows tree, is handed
#                vornelfocus.lib, builds and runs
#
# Optional: C_COMPILER, C_FLAGS and LINK_FLAGS (the host is built as the
# library was, e.g. with the same sanitizers), PKG_CONFIG, GENERATOR, TOOLCHAIN (cross builds: the package is
# then named by vornelfocus_DIR, since a toolchain confines the search to
# its own root), EMULATOR (;-list that runs a program of the target),
# READELF (checks that the host needs the library by its SONAME).
cmake_minimum_required(VERSION 3.25)

set(host_source "${CMAKE_CURRENT_LIST_DIR}/host")

function(fail)
  string(JOIN "" message ${ARGN})
  message(FATAL_ERROR "${STEP}: ${message}")
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    string(JOIN " " command ${ARGN})
    fail("${command}\n  failed (${result}):\n${output}")
  endif()
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

# Runs the host program and shows what it answered.
function(run_host program)
  run(${EMULATOR} "${program}")
  message(STATUS "${run_output}")
endfunction()

# Sets build (an emptied folder of WORK for this step) and options (the
# configure options of the host project every step shares).
macro(host_build_options)
  set(build "${WORK}/${STEP}")
  file(REMOVE_RECURSE "${build}")
  set(options -DCMAKE_BUILD_TYPE=Release)
  if(GENERATOR)
    list(APPEND options -G "${GENERATOR}")
  endif()
  if(C_COMPILER)
    list(APPEND options "-DCMAKE_C_COMPILER=${C_COMPILER}")
  endif()
  list(APPEND options "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
endmacro()

if(NOT DEFINED LIBDIR)
  set(LIBDIR lib)
endif()
string(REGEX MATCH "^[0-9]+" major "${VERSION}")

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${PREFIX}")
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}")

elseif(STEP STREQUAL "layout")
  if(NOT CONFIG)
    set(CONFIG noconfig)
  endif()
  file(STRINGS "${LAYOUT}" lines)
  set(expected "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "^\\[([^]]+)\\] (.*)$")
      if(NOT CMAKE_MATCH_1 STREQUAL PACKAGE)
        continue()
      endif()
      set(line "${CMAKE_MATCH_2}")
    elseif(PACKAGE)
      continue()
    endif()
    if(line MATCHES "^tool:(.*)$")
      if(NOT TOOL)
        continue()
      endif()
      set(line "${CMAKE_MATCH_1}")
    endif()
    if(line MATCHES "^man:(.*)$")
      if(NOT TOOL OR NOT MAN)
        continue()
      endif()
      set(line "${CMAKE_MATCH_1}")
    endif()
    string(REPLACE "@LIBDIR@" "${LIBDIR}" line "${line}")
    string(REPLACE "@VERSION@" "${VERSION}" line "${line}")
    string(REPLACE "@MAJOR@" "${major}" line "${line}")
    string(REPLACE "@CONFIG@" "${CONFIG}" line "${line}")
    list(APPEND expected "${line}")
  endforeach()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
  set(found "")
  foreach(file IN LISTS files)
    if(IS_SYMLINK "${PREFIX}/${file}")
      file(READ_SYMLINK "${PREFIX}/${file}" target)
      string(APPEND file " -> ${target}")
    endif()
    list(APPEND found "${file}")
  endforeach()
  list(SORT expected)
  list(SORT found)
  if(NOT found STREQUAL expected)
    set(missing ${expected})
    list(REMOVE_ITEM missing ${found})
    set(extra ${found})
    list(REMOVE_ITEM extra ${expected})
    string(REPLACE ";" "\n    " missing "${missing}")
    string(REPLACE ";" "\n    " extra "${extra}")
    fail("${PREFIX} does not hold the expected files\n  missing:\n    ${missing}\n  not expected:\n    ${extra}")
  endif()

elseif(STEP STREQUAL "find_package" OR STEP STREQUAL "reject_major")
  host_build_options()
  if(TOOLCHAIN)
    list(APPEND options "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}"
      "-Dvornelfocus_DIR=${PREFIX}/${LIBDIR}/cmake/vornelfocus")
  else()
    # Only PREFIX: a copy installed elsewhere on the machine must not answer.
    list(APPEND options "-DCMAKE_PREFIX_PATH=${PREFIX}" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
      -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF)
  endif()

  if(STEP STREQUAL "reject_major")
    math(EXPR next_major "${major} + 1")
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -S "${host_source}" -B "${build}" ${options}
        "-DVORNELFOCUS_HOST_REQUEST=${next_major}.0"
      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(result EQUAL 0)
      fail("find_package(vornelfocus ${next_major}.0) accepted version ${VERSION}")
    endif()
    string(REGEX REPLACE "[ \n]+" " " output "${output}")
    if(NOT output MATCHES "compatible with requested version \"${next_major}\\.0\"")
      fail("find_package failed for another reason than the version:\n${output}")
    endif()
    return()
  endif()

  run("${CMAKE_COMMAND}" -S "${host_source}" -B "${build}" ${options} "-DVORNELFOCUS_HOST_REQUEST=${VERSION}")
  file(STRINGS "${build}/CMakeCache.txt" found_dir REGEX "^vornelfocus_DIR:")
  string(REGEX REPLACE "^vornelfocus_DIR:[A-Z]*=" "" found_dir "${found_dir}")
  if(NOT found_dir STREQUAL "${PREFIX}/${LIBDIR}/cmake/vornelfocus")
    fail("the package was found elsewhere: ${found_dir}")
  endif()
  run("${CMAKE_COMMAND}" --build "${build}")
  file(GLOB program "${build}/vornelfocus_host" "${build}/vornelfocus_host.exe")
  if(READELF)
    run("${READELF}" -d "${program}")
    if(NOT run_output MATCHES "NEEDED[^\n]*\\[libvornelfocus\\.so\\.${major}\\]")
      fail("the host does not need libvornelfocus.so.${major}:\n${run_output}")
    endif()
  endif()
  # A mingw-w64 host is handed the mingw-w64 import library.
  if(TOOLCHAIN AND EXISTS "${build}/implib.txt")
    file(STRINGS "${build}/implib.txt" implib)
    if(NOT implib MATCHES "/libvornelfocus\\.dll\\.a$")
      fail("the package handed a mingw-w64 host ${implib}")
    endif()
  endif()
  run_host("${program}")

elseif(STEP STREQUAL "msvc_host")
  set(build "${WORK}/${STEP}-${MSVC_TARGET}")
  file(REMOVE_RECURSE "${build}")
  run("${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/msvc-host" -B "${build}"
    -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/clang-msvc.cmake"
    "-DVORNELFOCUS_MSVC_TARGET=${MSVC_TARGET}"
    "-Dvornelfocus_DIR=${PREFIX}/lib/cmake/vornelfocus")
  run("${CMAKE_COMMAND}" --build "${build}")
  file(STRINGS "${build}/implib.txt" implib)
  if(NOT implib STREQUAL "${PREFIX}/lib/vornelfocus.lib")
    fail("the package handed an MSVC-style host ${implib}, not ${PREFIX}/lib/vornelfocus.lib")
  endif()
  run_host("${build}/host_msvc.exe")

elseif(STEP STREQUAL "subproject")
  host_build_options()
  list(APPEND options "-DVORNELFOCUS_HOST_SOURCE_DIR=${SOURCE_DIR}")
  run("${CMAKE_COMMAND}" -S "${host_source}" -B "${build}" ${options})
  if(EXISTS "${build}/CTestTestfile.cmake" OR EXISTS "${build}/vornelfocus/CTestTestfile.cmake")
    fail("vornelfocus as a subproject added tests to its host")
  endif()
  run("${CMAKE_COMMAND}" --build "${build}" --parallel)
  run("${CMAKE_COMMAND}" --install "${build}" --prefix "${build}/prefix")
  if(EXISTS "${build}/prefix")
    file(GLOB_RECURSE installed RELATIVE "${build}/prefix" "${build}/prefix/*")
    fail("vornelfocus as a subproject installed files of its own: ${installed}")
  endif()
  run_host("${build}/vornelfocus_host")

elseif(STEP STREQUAL "pkg_config")
  set(build "${WORK}/${STEP}")
  file(REMOVE_RECURSE "${build}")
  file(MAKE_DIRECTORY "${build}")
  # PKG_CONFIG_LIBDIR rather than _PATH: nothing but PREFIX is searched.
  if(NOT PKG_CONFIG)
    set(PKG_CONFIG pkg-config)
  endif()
  set(pkg_config "${CMAKE_COMMAND}" -E env "PKG_CONFIG_LIBDIR=${PREFIX}/${LIBDIR}/pkgconfig" "${PKG_CONFIG}")
  run(${pkg_config} --modversion vornelfocus)
  string(STRIP "${run_output}" modversion)
  if(NOT modversion STREQUAL VERSION)
    fail("pkg-config says version ${modversion}, the build ${VERSION}")
  endif()
  run(${pkg_config} --cflags --libs vornelfocus)
  separate_arguments(flags UNIX_COMMAND "${C_FLAGS} ${run_output} ${LINK_FLAGS}")
  if(NOT C_COMPILER)
    set(C_COMPILER cc)
  endif()
  set(program "${build}/vornelfocus_host")
  if(TOOLCHAIN OR C_COMPILER MATCHES "mingw")
    set(program "${program}.exe")
  endif()
  set(system_libraries "")
  if(program MATCHES "\\.exe$")
    set(system_libraries -lversion)
  endif()
  run("${C_COMPILER}" -std=c89 -Wall -Wextra -pedantic -Werror
    "-DVORNELFOCUS_HOST_EXPECTED_VERSION=\"${modversion}\""
    "${host_source}/host.c" ${flags} ${system_libraries} -o "${program}")
  if(program MATCHES "\\.exe$")
    file(COPY "${PREFIX}/bin/vornelfocus.dll" DESTINATION "${build}")
    run_host("${program}")
  else()
    set(saved_emulator "${EMULATOR}")
    set(EMULATOR "${CMAKE_COMMAND}" -E env "LD_LIBRARY_PATH=${PREFIX}/${LIBDIR}" ${saved_emulator})
    run_host("${program}")
  endif()

else()
  fail("unknown step")
endif()

# How the library is installed and packaged.
#
# Installed: the public header, the shared library (libvornelfocus.so.1 ->
# .so.1.x.y on Linux; vornelfocus.dll with its two import libraries and the
# module-definition file on Windows), the CMake package (config, version and
# exported target vornelfocus::vornelfocus), the pkg-config file, and the
# command-line tool with its manual page when it is built. The static copy
# and the object library are internal to the build and are never installed.
#
# Components: "runtime" (the shared library), "development" (header, link
# name, import libraries, .def, CMake package, pkg-config file, documents,
# the library's manual page)
# and "tool" (the tool and its manual page). The packages hold these three
# and nothing that a third-party subproject might install.
#
# Packages (scripts/package): the Windows zips by CPack; the Debian
# packages libvornelfocus1, libvornelfocus-dev and vornelfocus-tools by
# debian/, which takes this install apart (and python3-vornelfocus, which
# debian/ builds from python/).

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(vornelfocus_cmake_dir "${CMAKE_INSTALL_LIBDIR}/cmake/vornelfocus")
set(vornelfocus_pkgconfig_dir "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

install(TARGETS vornelfocus
  EXPORT vornelfocusTargets
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT runtime
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT runtime
    NAMELINK_COMPONENT development
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development)

install(FILES "${PROJECT_SOURCE_DIR}/include/vornelfocus.h"
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}"
  COMPONENT development)

# On Windows two import libraries, one a kind of toolchain: the mingw-w64
# libvornelfocus.dll.a (the target's linker file, above) and the Microsoft
# format vornelfocus.lib; and the module-definition file, for a host that
# makes its own.
set(vornelfocus_msvc_implib "")
if(WIN32)
  get_target_property(vornelfocus_def_file vornelfocus VORNELFOCUS_DEF_FILE)
  install(FILES "${vornelfocus_def_file}"
    DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    COMPONENT development)
  get_target_property(vornelfocus_msvc_implib_file vornelfocus VORNELFOCUS_MSVC_IMPLIB)
  if(vornelfocus_msvc_implib_file)
    install(FILES "${vornelfocus_msvc_implib_file}"
      DESTINATION "${CMAKE_INSTALL_LIBDIR}"
      COMPONENT development)
    get_filename_component(vornelfocus_msvc_implib "${vornelfocus_msvc_implib_file}" NAME)
    set(vornelfocus_msvc_implib "${CMAKE_INSTALL_LIBDIR}/${vornelfocus_msvc_implib}")
  endif()
endif()

# The CMake package.
install(EXPORT vornelfocusTargets
  NAMESPACE vornelfocus::
  DESTINATION "${vornelfocus_cmake_dir}"
  COMPONENT development)
configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/vornelfocusConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/vornelfocusConfig.cmake"
  INSTALL_DESTINATION "${vornelfocus_cmake_dir}")
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/vornelfocusConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}"
  COMPATIBILITY SameMajorVersion)
install(FILES
    "${PROJECT_BINARY_DIR}/vornelfocusConfig.cmake"
    "${PROJECT_BINARY_DIR}/vornelfocusConfigVersion.cmake"
  DESTINATION "${vornelfocus_cmake_dir}"
  COMPONENT development)

# The pkg-config file finds its prefix from where it lies (${pcfiledir}), so
# the same file serves an install under any prefix, a staged DESTDIR and an
# unpacked zip. (The Debian packages, whose tree never moves, write /usr in
# its place: debian/rules.)
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    message(FATAL_ERROR "CMAKE_INSTALL_${dir} must be relative to the prefix for the pkg-config file")
  endif()
endforeach()
file(RELATIVE_PATH vornelfocus_pc_to_prefix
  "/prefix/${vornelfocus_pkgconfig_dir}" "/prefix")
string(REGEX REPLACE "/$" "" vornelfocus_pc_to_prefix "${vornelfocus_pc_to_prefix}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/vornelfocus.pc.in"
  "${PROJECT_BINARY_DIR}/vornelfocus.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/vornelfocus.pc"
  DESTINATION "${vornelfocus_pkgconfig_dir}"
  COMPONENT development)

# Documents. The zip holds its own README (what is in it, linking with each
# toolchain, what a host must know on Windows) and the user's README under
# doc/; on Linux the user's README lies in the package's doc folder, and the
# library's manual page, vornelfocus(3), in section 3.
if(WIN32)
  install(FILES "${PROJECT_SOURCE_DIR}/docs/windows/README.md"
      "${PROJECT_SOURCE_DIR}/LICENSE"
      "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
    DESTINATION "."
    COMPONENT development)
  install(FILES "${PROJECT_SOURCE_DIR}/README.md"
    DESTINATION "doc"
    COMPONENT development)
  # The hosts a developer starts from: C (loading the DLL by name, linked,
  # the records' layout), the C# binding with its sample, checks and bench,
  # and the LabVIEW page. (The build files of the source tree's examples
  # stay there; the Debian package carries the same in its examples
  # folder: debian/libvornelfocus-dev.examples.)
  install(FILES
      "${PROJECT_SOURCE_DIR}/examples/c/linked.c"
      "${PROJECT_SOURCE_DIR}/examples/c/load_by_name.c"
      "${PROJECT_SOURCE_DIR}/examples/c/record_layout.c"
    DESTINATION "examples/c"
    COMPONENT development)
  install(FILES
      "${PROJECT_SOURCE_DIR}/examples/csharp/README.md"
      "${PROJECT_SOURCE_DIR}/examples/csharp/Vornelfocus.cs"
      "${PROJECT_SOURCE_DIR}/examples/csharp/Sample.cs"
      "${PROJECT_SOURCE_DIR}/examples/csharp/Checks.cs"
      "${PROJECT_SOURCE_DIR}/examples/csharp/Bench.cs"
    DESTINATION "examples/csharp"
    COMPONENT development)
  install(FILES "${PROJECT_SOURCE_DIR}/examples/labview/README.md"
    DESTINATION "examples/labview"
    COMPONENT development)
else()
  install(FILES
      "${PROJECT_SOURCE_DIR}/README.md"
      "${PROJECT_SOURCE_DIR}/LICENSE"
      "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
    DESTINATION "${CMAKE_INSTALL_DOCDIR}"
    COMPONENT development)
  # The page's date is the build's (SOURCE_DATE_EPOCH in a package build).
  string(TIMESTAMP vornelfocus_page_date "%Y-%m-%d" UTC)
  configure_file("${PROJECT_SOURCE_DIR}/docs/vornelfocus.3.in"
    "${PROJECT_BINARY_DIR}/vornelfocus.3" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/vornelfocus.3"
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man3"
    COMPONENT development)
endif()

# The command-line tool is defined in tools/, which may be added after this
# file is read: its rules are made once the top-level directory is done.
# Its manual page, vornelfocus(1), is made by help2man from what the built
# tool's --help and each command's --help print (VornelfocusManual.cmake),
# so the page says what the tool says, with the synopsis, examples and
# pointers of docs/vornelfocus.1.h2m (help2man takes the date from
# SOURCE_DATE_EPOCH when it is set, as in a package build).
find_program(VORNELFOCUS_HELP2MAN help2man)
function(vornelfocus_install_tool)
  if(NOT TARGET vornelfocus_cli)
    return()
  endif()
  install(TARGETS vornelfocus_cli
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT tool)
  if(VORNELFOCUS_HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
    set(page "${PROJECT_BINARY_DIR}/vornelfocus.1")
    add_custom_command(OUTPUT "${page}"
      COMMAND "${CMAKE_COMMAND}" "-DTOOL=$<TARGET_FILE:vornelfocus_cli>"
        "-DHELP2MAN=${VORNELFOCUS_HELP2MAN}" "-DVERSION=${PROJECT_VERSION}"
        "-DNAME=what the vornelfocus focus library decides on captures, and why"
        "-DOUTPUT=${page}" "-DEXTRA_INCLUDE=${PROJECT_SOURCE_DIR}/docs/vornelfocus.1.h2m"
        -P "${PROJECT_SOURCE_DIR}/cmake/VornelfocusManual.cmake"
      DEPENDS vornelfocus_cli "${PROJECT_SOURCE_DIR}/cmake/VornelfocusManual.cmake"
        "${PROJECT_SOURCE_DIR}/docs/vornelfocus.1.h2m"
      VERBATIM)
    add_custom_target(vornelfocus_manual ALL DEPENDS "${page}")
    install(FILES "${page}"
      DESTINATION "${CMAKE_INSTALL_MANDIR}/man1"
      COMPONENT tool)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL vornelfocus_install_tool)

# The Windows zips (CPack, see scripts/package). The Debian packages are
# made the Debian way, by debian/ and dpkg-buildpackage.
if(NOT WIN32)
  return()
endif()
set(CPACK_PACKAGE_NAME vornelfocus)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The vornelfocus developers")
set(CPACK_PACKAGE_CONTACT "vornelfocus developers <dev@vornelfocus.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/docs/windows/README.md")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};vornelfocus;runtime;/"
  "${PROJECT_BINARY_DIR};vornelfocus;development;/"
  "${PROJECT_BINARY_DIR};vornelfocus;tool;/")
set(CPACK_GENERATOR ZIP)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CPACK_SYSTEM_NAME win32)
else()
  set(CPACK_SYSTEM_NAME win64)
endif()
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

include(CPack)

# How the library is installed and packaged.
#
# Installed: the public header, the shared library (libvornelfocus.so.1 ->
# .so.1.x.y on Linux; vornelfocus.dll with its import library and the
# module-definition file on Windows), the CMake package (config, version and
# exported target vornelfocus::vornelfocus), the pkg-config file, and the
# command-line tool when it is built. The static copy and the object library
# are internal to the build and are never installed.
#
# Components: "runtime" (the shared library), "development" (header, link
# name, import library, .def, CMake package, pkg-config file, documents) and
# "tool". The packages hold these three and nothing that a third-party
# subproject might install.
#
# Packages (CPack, see scripts/package): a .deb on Linux, a .zip on Windows.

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
  get_target_property(vornelfocus_msvc_implib_file vornelfocus VORNELFOCUS_MSVC_IMPLIB)
  install(FILES "${vornelfocus_def_file}" "${vornelfocus_msvc_implib_file}"
    DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    COMPONENT development)
  get_filename_component(vornelfocus_msvc_implib "${vornelfocus_msvc_implib_file}" NAME)
  set(vornelfocus_msvc_implib "${CMAKE_INSTALL_LIBDIR}/${vornelfocus_msvc_implib}")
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
# the same file serves an install under any prefix, a staged DESTDIR, the
# .deb and an unpacked zip.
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

# Documents: beside the header in the zip, in the package's doc folder on
# Linux.
if(WIN32)
  set(vornelfocus_doc_dir ".")
else()
  set(vornelfocus_doc_dir "${CMAKE_INSTALL_DOCDIR}")
endif()
install(FILES
    "${PROJECT_SOURCE_DIR}/README.md"
    "${PROJECT_SOURCE_DIR}/LICENSE"
    "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
  DESTINATION "${vornelfocus_doc_dir}"
  COMPONENT development)

# The command-line tool is defined in tools/, which may be added after this
# file is read: its rule is made once the top-level directory is done.
function(vornelfocus_install_tool)
  if(TARGET vornelfocus_cli)
    install(TARGETS vornelfocus_cli
      RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT tool)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL vornelfocus_install_tool)

# Packages.
set(CPACK_PACKAGE_NAME vornelfocus)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The vornelfocus developers")
set(CPACK_PACKAGE_CONTACT "The vornelfocus developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};vornelfocus;runtime;/"
  "${PROJECT_BINARY_DIR};vornelfocus;development;/"
  "${PROJECT_BINARY_DIR};vornelfocus;tool;/")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_SYSTEM_NAME win32)
  else()
    set(CPACK_SYSTEM_NAME win64)
  endif()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A library that an image-acquisition host loads to find where its optics\nare in focus, with its header, CMake package, pkg-config file and the\nvornelfocus command-line tool.")
  # Depends from the libraries the files link (libc for the library; the
  # tool's image libraries); shlibs and the ldconfig trigger for the SONAME.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
endif()

include(CPack)

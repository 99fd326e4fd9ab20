# cairo for the Windows tool's pictures: the static cairo and pixman of
# scripts/lib/windows-deps.sh (found through VORNELFOCUS_CROSS_DEPS, as
# libtiff and libpng are), with what they need of libpng, zlib and Windows
# (GDI for cairo's own Windows font backend, which draws the text; no
# fontconfig). Sets CAIRO_FOUND and, when found, makes the target
# vornelfocus_windows_cairo that the canvas links.
find_path(VORNELFOCUS_WINDOWS_CAIRO_INCLUDE cairo.h PATH_SUFFIXES cairo)
find_library(VORNELFOCUS_WINDOWS_CAIRO_LIBRARY NAMES libcairo.a cairo)
find_library(VORNELFOCUS_WINDOWS_PIXMAN_LIBRARY NAMES libpixman-1.a pixman-1)
find_package(PNG QUIET)
set(CAIRO_FOUND OFF)
if(VORNELFOCUS_WINDOWS_CAIRO_INCLUDE AND VORNELFOCUS_WINDOWS_CAIRO_LIBRARY
   AND VORNELFOCUS_WINDOWS_PIXMAN_LIBRARY AND PNG_FOUND)
  set(CAIRO_FOUND ON)
  if(NOT TARGET vornelfocus_windows_cairo)
    add_library(vornelfocus_windows_cairo INTERFACE IMPORTED GLOBAL)
    set_target_properties(vornelfocus_windows_cairo PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${VORNELFOCUS_WINDOWS_CAIRO_INCLUDE}"
      INTERFACE_COMPILE_DEFINITIONS CAIRO_WIN32_STATIC_BUILD=1
      INTERFACE_LINK_LIBRARIES
        "${VORNELFOCUS_WINDOWS_CAIRO_LIBRARY};${VORNELFOCUS_WINDOWS_PIXMAN_LIBRARY};${PNG_LIBRARIES};gdi32;msimg32")
  endif()
endif()

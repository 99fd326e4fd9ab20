# The sources of the tool's decoders, listed once: the decoders' library
# (CMakeLists.txt here) and the fuzz target of the tool's readers (which
# builds them itself, instrumented, where the tool is not built) take them
# from this list.
set(vornelfocus_decode_sources
  ${CMAKE_CURRENT_LIST_DIR}/decode_capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image48.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_decode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_tiff.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_decode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tiff_decode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tiff_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tiff_write.cpp)

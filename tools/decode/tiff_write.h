// A 48-bit image written as a TIFF file the library's reader accepts.
#ifndef VORNELFOCUS_TOOL_TIFF_WRITE_H
#define VORNELFOCUS_TOOL_TIFF_WRITE_H

#include "decode/image48.h"

#include <string>

namespace vftool {

// Writes the image as a little-endian, uncompressed 48-bit RGB TIFF file
// in one strip: the form the library's reader accepts.
bool write_tiff48(const std::string &path, const image48 &image, std::string *error);

} // namespace vftool

#endif

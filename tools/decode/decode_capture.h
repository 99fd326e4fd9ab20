// A capture as people have it: a TIFF or PNG file, told apart by its first
// bytes, decoded into the 48-bit image the library takes.
#ifndef VORNELFOCUS_TOOL_DECODE_CAPTURE_H
#define VORNELFOCUS_TOOL_DECODE_CAPTURE_H

#include "decode/decode_error.h"
#include "decode/image48.h"

#include <vector>

namespace vftool {

// TIFF files (either byte order, classic or BigTIFF) through libtiff, PNG
// files through libpng; anything else is not_an_image. On failure *image
// is empty and *error says why, without the file's name.
bool decode_capture(const std::vector<unsigned char> &file, image48 *image, decode_error *error);

} // namespace vftool

#endif

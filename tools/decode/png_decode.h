// A PNG file decoded into a 48-bit image through libpng, bounded as the
// TIFF decoder is.
#ifndef VORNELFOCUS_TOOL_PNG_DECODE_H
#define VORNELFOCUS_TOOL_PNG_DECODE_H

#include "decode/decode_error.h"
#include "decode/image48.h"

#include <cstddef>
#include <vector>

namespace vftool {

// True when the file starts with the PNG signature.
bool is_png(const std::vector<unsigned char> &file);

// Grey, grey and alpha, RGB, RGBA and palette images of 1 to 16 bits a
// sample, interlaced or not: 16-bit samples as they are, fewer bits scaled
// to 16 (8-bit x 257), grey into all three samples, alpha dropped. A header
// that claims more pixels than the decoder's cap, or more samples than the
// file can unpack to at 1024 times its size, is refused before anything is
// allocated. On failure *image is empty.
bool decode_png(const std::vector<unsigned char> &file, image48 *image, decode_error *error,
                int rows_wanted = 0);

} // namespace vftool

#endif

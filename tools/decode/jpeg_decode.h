// A JPEG file decoded into a 48-bit image through libjpeg, bounded as the
// TIFF and PNG decoders are; in a build without libjpeg it says so.
#ifndef VORNELFOCUS_TOOL_JPEG_DECODE_H
#define VORNELFOCUS_TOOL_JPEG_DECODE_H

#include "decode/decode_error.h"
#include "decode/image48.h"

#include <vector>

namespace vftool {

// True when the file starts with a JPEG start-of-image marker (ff d8 ff).
bool is_jpeg(const std::vector<unsigned char> &file);

// Grey and colour (YCbCr, RGB, CMYK taken as RGB by libjpeg where it can)
// images of 8-bit samples, baseline or progressive: samples x 257, grey
// into all three samples. With rows_wanted above 0 only the first rows are
// decoded (a progressive file is decoded whole by libjpeg all the same).
// A header that claims more pixels than the decoder's cap is refused
// before anything is allocated. On failure *image is empty.
bool decode_jpeg(const std::vector<unsigned char> &file, image48 *image, decode_error *error,
                 int rows_wanted = 0);

} // namespace vftool

#endif

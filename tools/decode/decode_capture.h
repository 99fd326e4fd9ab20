// A capture as people have it: a TIFF, PNG or JPEG file, told apart by its first
// bytes, decoded into the 48-bit image the library takes.
#ifndef VORNELFOCUS_TOOL_DECODE_CAPTURE_H
#define VORNELFOCUS_TOOL_DECODE_CAPTURE_H

#include "decode/decode_error.h"
#include "decode/image48.h"

#include <string>
#include <vector>

namespace vftool {

// TIFF files (either byte order, classic or BigTIFF) through libtiff, PNG
// files through libpng, JPEG files through libjpeg (where the build has
// it); anything else is not_an_image. With rows_wanted
// above 0 only the first rows_wanted rows are decoded and held where the
// format lets them be read alone (a PNG file not interlaced, TIFF strips
// and tiles); the header keeps the image's height. On failure *image
// is empty and *error says why, without the file's name. With tiff_form,
// a TIFF file's form as decode_tiff gives it (empty for other files).
bool decode_capture(const std::vector<unsigned char> &file, image48 *image, decode_error *error,
                    int rows_wanted = 0, std::string *tiff_form = nullptr);

} // namespace vftool

#endif

// Any TIFF file that libtiff can read, decoded into a 48-bit image.
#ifndef VORNELFOCUS_TOOL_TIFF_DECODE_H
#define VORNELFOCUS_TOOL_TIFF_DECODE_H

#include "image48.h"
#include "input_error.h"

#include <cstdint>
#include <vector>

namespace vftool {

// The most pixels a decoded image may have, and how many times its size a
// compressed file may unpack to: a header that claims more is refused
// before anything is allocated.
constexpr std::uint64_t decode_pixel_cap = 1ull << 26; // 67,108,864 pixels
constexpr std::uint64_t decode_most_per_byte = 1024;

// Any TIFF file that libtiff can read: compressed, big-endian, tiled,
// planar, grey or palette; 8-bit samples are scaled to 16 bits (x 257).
// The file is read from memory, and libtiff's errors become one line.
bool decode_tiff(const std::vector<unsigned char> &file, image48 *image, input_error *error);

} // namespace vftool

#endif

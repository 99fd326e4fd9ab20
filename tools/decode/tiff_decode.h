// Any TIFF file that libtiff can read, decoded into a 48-bit image, with
// every buffer bounded before it is had.
#ifndef VORNELFOCUS_TOOL_TIFF_DECODE_H
#define VORNELFOCUS_TOOL_TIFF_DECODE_H

#include "decode/decode_error.h"
#include "decode/image48.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vftool {

// The most pixels a decoded image may have, and how many times its size a
// compressed file may unpack to (deflate gives at most about 1032): a
// header that claims more is refused before anything is allocated.
constexpr std::uint64_t decode_pixel_cap = 1ull << 26; // 67,108,864 pixels
constexpr std::uint64_t decode_most_per_byte = 1024;

// The most bytes one block (a strip, a tile, a row, or libtiff's own
// buffer for one) may take: twice the decoded 48-bit image, and never less
// than 16 MiB, so that a small image in ordinary tiles still decodes. A
// block must also fit in the file (uncompressed) or in 1024 times the file
// (compressed). So no file holds more than a small multiple of the image it
// can really give, whatever its tiles and strips claim.
constexpr std::uint64_t decode_block_floor = 1ull << 24;
constexpr std::uint64_t decode_block_cap(std::uint64_t pixels)
{
    return std::max(decode_block_floor, 2 * 6 * pixels);
}

// Any TIFF file that libtiff can read: compressed, big-endian, tiled,
// planar (strips and tiles plane by plane), grey or palette; 8-bit samples
// are scaled to 16 bits (x 257). The file is read from memory, and
// libtiff's errors become one line. On failure *image is empty. With form,
// *form says, from the same open, what in the file's form the library's
// reader does not take (tiff_form_cause), decoded or not; empty when
// libtiff cannot open it.
bool decode_tiff(const std::vector<unsigned char> &file, image48 *image, decode_error *error,
                 int rows_wanted = 0, std::string *form = nullptr);

// How many images (directories, pages) a TIFF file holds: a microscope's
// stack is one file of many. 0 when it is no TIFF file libtiff can open.
int tiff_image_count(const std::vector<unsigned char> &file);

} // namespace vftool

#endif

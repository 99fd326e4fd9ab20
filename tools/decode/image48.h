// The 48-bit image as the library takes it, as the tool's decoders give it:
// a 40-byte header (biSize 40) followed by width x height pixels of three
// 16-bit samples, in the machine's byte order.
#ifndef VORNELFOCUS_TOOL_IMAGE48_H
#define VORNELFOCUS_TOOL_IMAGE48_H

#include "vornelfocus.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vftool {

// Bytes of the header before the first pixel.
constexpr std::size_t image48_header_size = sizeof(vornelfocus_image_header);
static_assert(image48_header_size == 40, "the header is the 40-byte BITMAPINFOHEADER");

struct image48 {
    std::vector<unsigned char> bytes;
    int width = 0;
    int height = 0; // the image's, as its header says
    // The rows bytes holds: all height of them, or only the first ones
    // when no more are read (cal_fpal reads at most its first 100 rows,
    // VORNELFOCUS_MEASURED_ROWS).
    int rows = 0;

    const vornelfocus_image_header *header() const
    {
        return reinterpret_cast<const vornelfocus_image_header *>(bytes.data());
    }
    std::size_t pixel_offset(int x, int y) const
    {
        return image48_header_size +
               6 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x));
    }
    std::uint16_t *pixel(int x, int y)
    {
        return reinterpret_cast<std::uint16_t *>(bytes.data() + pixel_offset(x, y));
    }
    std::uint16_t green(int x, int y) const
    {
        std::uint16_t v;
        std::memcpy(&v, bytes.data() + pixel_offset(x, y) + 2, sizeof v);
        return v;
    }
};

// An image of zero pixels with its header filled in, holding its first
// rows rows (all of them when rows is negative or more than height).
image48 make_image48(int width, int height, int rows = -1);

// The part of image of w x h pixels from (x, y), which must lie inside it;
// it holds the rows of it that image holds.
image48 crop_image48(const image48 &image, int x, int y, int w, int h);

} // namespace vftool

#endif

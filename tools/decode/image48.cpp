/*
 * Builds zeroed images with their header in place and copies rectangles out of them, allowing for
 * images that hold only their first rows.
 */
#include "decode/image48.h"

#include <algorithm>

namespace vftool {

image48 make_image48(int width, int height, int rows)
{
    image48 image;
    image.width = width;
    image.height = height;
    // For a height of 50, rows of -1 and of 100 both give 50.
    image.rows = rows < 0 || rows > height ? height : rows;
    image.bytes.assign(image48_header_size + 6 * static_cast<std::size_t>(width) *
                                                 static_cast<std::size_t>(image.rows),
                       0);
    vornelfocus_image_header header{};
    header.biSize = image48_header_size;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 48;
    std::memcpy(image.bytes.data(), &header, sizeof header);
    return image;
}

image48 crop_image48(const image48 &image, int x, int y, int w, int h)
{
    // With 100 rows held, y 80 and h 50 give 20 rows. From y 120 the difference is -20, raised to
    // 0 because make_image48 would take a negative count as all h rows.
    image48 part = make_image48(w, h, std::max(0, std::min(h, image.rows - y)));
    for (int r = 0; r < part.rows; ++r) {
        std::memcpy(part.bytes.data() + part.pixel_offset(0, r),
                    image.bytes.data() + image.pixel_offset(x, y + r),
                    6 * static_cast<std::size_t>(w));
    }
    return part;
}

} // namespace vftool

// Small builders for the images the tests hand to the library.
#ifndef VORNELFOCUS_TEST_IMAGES_H
#define VORNELFOCUS_TEST_IMAGES_H

#include "vornelfocus.h"

#include "platform/bytes.h"
#include "scan/scan_rows.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace test_support {

// A 48-bit image: a 40-byte header (biSize 40 unless given) and width x
// height pixels of zero, as one block of bytes.
class image48 {
  public:
    // The buffer counts a negative width or height as 0, while the header keeps the number as
    // given: -7 x 768 allocates just pixel_offset bytes, yet biWidth reads -7. pixel_offset must
    // leave room for the header fields written below.
    image48(int width, int height, std::size_t pixel_offset = vornelfocus::header_size)
        : width_(width), height_(height), pixel_offset_(pixel_offset),
          bytes_(pixel_offset + 6 * static_cast<std::size_t>(width > 0 ? width : 0) *
                                    static_cast<std::size_t>(height > 0 ? height : 0))
    {
        // biSize carries the same number that set() uses as the start of the pixels, so a larger
        // pixel_offset moves both together.
        put_u32(vornelfocus::offset_bi_size, static_cast<std::uint32_t>(pixel_offset));
        put_u32(vornelfocus::offset_bi_width, static_cast<std::uint32_t>(width));
        put_u32(vornelfocus::offset_bi_height, static_cast<std::uint32_t>(height));
        put_u16(offsetof(vornelfocus_image_header, biPlanes), 1);
        put_u16(vornelfocus::offset_bi_bit_count, 48);
    }

    // Rows follow each other without padding, 6 bytes a pixel. With width 256 and offset 40,
    // channel 1 of pixel (1, 2) is at 40 + 6 * (2 * 256 + 1) + 2 = 3120. x and y must lie inside
    // the image, as nothing here checks them.
    void set(int x, int y, int channel, std::uint16_t value)
    {
        put_u16(pixel_offset_ +
                    6 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                         static_cast<std::size_t>(x)) +
                    2 * static_cast<std::size_t>(channel),
                value);
    }
    void set_green(int x, int y, std::uint16_t value) { set(x, y, 1, value); }
    void fill_line_green(int y, std::uint16_t value)
    {
        // A zero or negative width runs no pass, so filling an image without pixels writes
        // nothing.
        for (int x = 0; x < width_; ++x) {
            set_green(x, y, value);
        }
    }
    void fill_green(std::uint16_t value)
    {
        for (int y = 0; y < height_; ++y) {
            fill_line_green(y, value);
        }
    }

    // Points into the image's own bytes: later set() calls show through it, and it must not
    // outlive the image.
    const vornelfocus_image_header *header() const
    {
        return reinterpret_cast<const vornelfocus_image_header *>(bytes_.data());
    }
    const unsigned char *data() const { return bytes_.data(); }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    // Copied with memcpy because the offset into the byte block need not suit a 16-bit access.
    void put_u16(std::size_t at, std::uint16_t v) { std::memcpy(&bytes_[at], &v, 2); }
    void put_u32(std::size_t at, std::uint32_t v) { std::memcpy(&bytes_[at], &v, 4); }

    int width_;
    int height_;
    std::size_t pixel_offset_;
    std::vector<unsigned char> bytes_;
};

// Raw source lines for f_set_pos: line_count lines of width pixels of
// samples_per_pixel samples. Pixel p of line j holds, by default, red p,
// green j and blue p + 1, and a fourth sample 0xDEAD.
struct raw_lines {
    // Any samples_per_pixel other than 4 is taken as 3. Neither line_width nor line_count may be
    // negative, since both are cast to an unsigned size.
    raw_lines(int line_width, int line_count, int samples_per_pixel)
        : width(line_width), samples(samples_per_pixel == 4 ? 4 : 3),
          data(static_cast<std::size_t>(line_width) * static_cast<std::size_t>(line_count) *
               samples)
    {
        for (int j = 0; j < line_count; ++j) {
            for (int p = 0; p < width; ++p) {
                std::uint16_t *px = pixel(p, j);
                px[0] = static_cast<std::uint16_t>(p);
                px[1] = static_cast<std::uint16_t>(j);
                px[2] = static_cast<std::uint16_t>(p + 1);
                if (samples == 4) {
                    px[3] = 0xDEAD;
                }
            }
        }
    }
    std::uint16_t *pixel(int p, int j)
    {
        return &data[(static_cast<std::size_t>(j) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(p)) *
                     samples];
    }

    int width;
    std::size_t samples;
    // Must stay declared after samples, because the constructor sizes it from that member.
    std::vector<std::uint16_t> data;
};

// Sample channel of pixel x of stored row y of a scan image.
inline std::uint16_t scan_sample(const unsigned char *scan_image, int x, int y, int channel)
{
    // Rows are scan_row_bytes apart whatever width the header gives, unlike the packed rows of
    // image48.
    return vornelfocus::load_u16(scan_image + vornelfocus::header_size +
                                 vornelfocus::scan_row_bytes * static_cast<std::size_t>(y) +
                                 6 * static_cast<std::size_t>(x) +
                                 2 * static_cast<std::size_t>(channel));
}

// Read as signed, so a negative width comes back as it was stored.
inline std::int32_t header_width(const unsigned char *image)
{
    return vornelfocus::load_i32(image + vornelfocus::offset_bi_width);
}

inline std::int32_t header_height(const unsigned char *image)
{
    return vornelfocus::load_i32(image + vornelfocus::offset_bi_height);
}

inline std::uint16_t header_bit_count(const unsigned char *image)
{
    return vornelfocus::load_u16(image + vornelfocus::offset_bi_bit_count);
}

} // namespace test_support

#endif

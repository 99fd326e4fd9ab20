/*
 * Builds the benchmark's buffers in memory from one seeded generator, so equal arguments give
 * equal bytes. Samples are drawn line by line, pixel by pixel, channel by channel, and that order
 * is part of the result: with 3 samples a pixel, make_raw_lines and make_image hold the same
 * values for the same size and seed. make_tiff draws nothing and packs lines that already exist.
 */
#include "inputs.h"

#include "platform/bytes.h"
#include "support/tiff_builder.h"

#include <cstring>
#include <utility>

namespace bench {

namespace {

// Goes through memcpy because at may be odd. The caller must leave two bytes from at onwards.
void put_u16(std::vector<unsigned char> &bytes, std::size_t at, std::uint16_t v)
{
    std::memcpy(&bytes[at], &v, 2);
}

void put_u32(std::vector<unsigned char> &bytes, std::size_t at, std::uint32_t v)
{
    std::memcpy(&bytes[at], &v, 4);
}

// A texture with structure: a brightness that drifts along the lines and
// fine detail on top, so band brightness and sharpness both vary.
std::uint16_t sample_at(texture &noise, int x, int y)
{
    // The base stays within 2000 to 21999 and the noise adds at most 1023, so the largest sample
    // is 23022 and the cast cuts nothing.
    const int base = 2000 + ((x * 7 + y * 13) % 20000);
    return static_cast<std::uint16_t>(base + (noise.next() & 0x3FF));
}

} // namespace

std::vector<std::uint16_t> make_raw_lines(int width, int line_count, int samples_per_pixel,
                                          std::uint64_t seed)
{
    // A count other than 4 is treated as 3.
    const std::size_t samples = samples_per_pixel == 4 ? 4 : 3;
    std::vector<std::uint16_t> lines(static_cast<std::size_t>(width) *
                                     static_cast<std::size_t>(line_count) * samples);
    texture noise(seed);
    std::size_t at = 0;
    for (int y = 0; y < line_count; ++y) {
        for (int x = 0; x < width; ++x) {
            for (std::size_t s = 0; s < samples; ++s) {
                lines[at++] = sample_at(noise, x, y);
            }
        }
    }
    return lines;
}

std::vector<unsigned char> make_image(int width, int height, std::uint32_t pixel_offset,
                                      std::uint64_t seed)
{
    // A size of zero or below gives no pixels, but the header below still stores it as passed, so
    // a height of -3 reaches the code under test.
    const std::size_t pixels = static_cast<std::size_t>(width > 0 ? width : 0) *
                               static_cast<std::size_t>(height > 0 ? height : 0);
    std::vector<unsigned char> bytes(pixel_offset + 6 * pixels + 16);
    put_u32(bytes, vornelfocus::offset_bi_size, pixel_offset);
    put_u32(bytes, vornelfocus::offset_bi_width, static_cast<std::uint32_t>(width));
    put_u32(bytes, vornelfocus::offset_bi_height, static_cast<std::uint32_t>(height));
    put_u16(bytes, offsetof(vornelfocus_image_header, biPlanes), 1);
    put_u16(bytes, vornelfocus::offset_bi_bit_count, 48);
    texture noise(seed);
    for (std::size_t p = 0; p < pixels; ++p) {
        const int x = static_cast<int>(p % static_cast<std::size_t>(width));
        const int y = static_cast<int>(p / static_cast<std::size_t>(width));
        for (std::size_t s = 0; s < 3; ++s) {
            put_u16(bytes, pixel_offset + 6 * p + 2 * s, sample_at(noise, x, y));
        }
    }
    return bytes;
}

std::vector<unsigned char> make_tiff(int width, int height, const std::uint16_t *rgb_lines)
{
    std::vector<unsigned char> pixels(6 * static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!pixels.empty()) {
        std::memcpy(pixels.data(), rgb_lines, pixels.size());
    }
    return test_support::rgb48_directory(width, height).pixels(std::move(pixels)).build();
}

} // namespace bench

#include "inputs.h"

#include <cstring>

namespace bench {

namespace {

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
    const int base = 2000 + ((x * 7 + y * 13) % 20000);
    return static_cast<std::uint16_t>(base + (noise.next() & 0x3FF));
}

} // namespace

std::vector<std::uint16_t> make_raw_lines(int width, int line_count, int samples_per_pixel,
                                          std::uint64_t seed)
{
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
    const std::size_t pixels = static_cast<std::size_t>(width > 0 ? width : 0) *
                               static_cast<std::size_t>(height > 0 ? height : 0);
    std::vector<unsigned char> bytes(pixel_offset + 6 * pixels + 16);
    put_u32(bytes, 0, pixel_offset);
    put_u32(bytes, 4, static_cast<std::uint32_t>(width));
    put_u32(bytes, 8, static_cast<std::uint32_t>(height));
    put_u16(bytes, 12, 1);
    put_u16(bytes, 14, 48);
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
    // Header, then the directory, then the BitsPerSample values, then the
    // pixels in one strip.
    constexpr std::uint16_t entry_count = 10;
    constexpr std::size_t directory = 8;
    constexpr std::size_t bits_values = directory + 2 + 12 * entry_count + 4;
    constexpr std::size_t strip = bits_values + 6;
    const std::size_t pixel_bytes =
        6 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<unsigned char> file(strip + pixel_bytes);
    file[0] = 'I';
    file[1] = 'I';
    put_u16(file, 2, 42);
    put_u32(file, 4, directory);
    put_u16(file, directory, entry_count);

    struct entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    };
    const entry entries[entry_count] = {
        {256, 4, 1, static_cast<std::uint32_t>(width)},       // ImageWidth
        {257, 4, 1, static_cast<std::uint32_t>(height)},      // ImageLength
        {258, 3, 3, static_cast<std::uint32_t>(bits_values)}, // BitsPerSample 16,16,16
        {259, 3, 1, 1},                                       // no compression
        {262, 3, 1, 2},                                       // RGB
        {273, 4, 1, static_cast<std::uint32_t>(strip)},       // StripOffsets
        {277, 3, 1, 3},                                       // SamplesPerPixel
        {278, 4, 1, static_cast<std::uint32_t>(height)},      // RowsPerStrip
        {279, 4, 1, static_cast<std::uint32_t>(pixel_bytes)}, // StripByteCounts
        {284, 3, 1, 1},                                       // one plane
    };
    for (std::size_t i = 0; i < entry_count; ++i) {
        const std::size_t at = directory + 2 + 12 * i;
        put_u16(file, at, entries[i].tag);
        put_u16(file, at + 2, entries[i].type);
        put_u32(file, at + 4, entries[i].count);
        put_u32(file, at + 8, entries[i].value);
    }
    put_u32(file, directory + 2 + 12 * entry_count, 0); // no next directory
    for (std::size_t s = 0; s < 3; ++s) {
        put_u16(file, bits_values + 2 * s, 16);
    }
    std::memcpy(&file[strip], rgb_lines, pixel_bytes);
    return file;
}

} // namespace bench

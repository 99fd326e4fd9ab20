// Inputs for the benchmarks and the fast-path checks: raw capture lines,
// 48-bit images and 48-bit TIFF files built in memory, filled with a
// reproducible pseudo-random texture so no measure degenerates.
#ifndef VORNELFOCUS_BENCH_INPUTS_H
#define VORNELFOCUS_BENCH_INPUTS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// A small, fast, reproducible generator (xorshift64*).
struct texture {
    std::uint64_t state;
    explicit texture(std::uint64_t seed) : state(seed * 2654435761u + 0x9E3779B97F4A7C15ull) {}
    std::uint16_t next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<std::uint16_t>((state * 0x2545F4914F6CDD1Dull) >> 48);
    }
};

// line_count raw lines of width pixels, samples_per_pixel (3 or 4) samples a
// pixel, as f_set_pos takes them.
std::vector<std::uint16_t> make_raw_lines(int width, int line_count, int samples_per_pixel,
                                          std::uint64_t seed);

// A 48-bit image: header (biSize = pixel_offset, which may be odd) and
// width x height pixels behind it, plus slack bytes at the end.
std::vector<unsigned char> make_image(int width, int height, std::uint32_t pixel_offset,
                                      std::uint64_t seed);

// A 48-bit little-endian uncompressed RGB TIFF file of width x height pixels
// in one strip, its pixels taken from the raw 3-sample lines given.
std::vector<unsigned char> make_tiff(int width, int height, const std::uint16_t *rgb_lines);

// The scan image layout: 256 wide, height rows, biSize 40.
inline std::vector<unsigned char> make_scan_image(int height, std::uint64_t seed)
{
    return make_image(256, height, 40, seed);
}

} // namespace bench

#endif

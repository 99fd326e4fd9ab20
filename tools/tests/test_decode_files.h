// Hostile captures for the decoders' tests and the fuzz seeds: tiny files
// whose directories claim blocks far larger than the image, built byte by
// byte with the tests' TIFF builder. Each holds one small block of real
// deflate data (64 zero bytes), so only the directory is hostile.
#ifndef VORNELFOCUS_TOOL_TESTS_DECODE_FILES_H
#define VORNELFOCUS_TOOL_TESTS_DECODE_FILES_H

#include "support/tiff_builder.h"

#include <cstdint>
#include <vector>

namespace decode_files {

using test_support::tiff_builder;

enum : std::uint16_t {
    tag_color_map = 320,
    tag_tile_width = 322,
    tag_tile_length = 323,
    tag_tile_offsets = 324,
    tag_tile_byte_counts = 325,
    compression_deflate = 8,
    photometric_palette = 3,
};

// zlib's stream of 64 zero bytes.
inline std::vector<unsigned char> deflated_zeros()
{
    return {0x78, 0x9c, 0x63, 0x60, 0xa0, 0x3d, 0x00, 0x00, 0x00, 0x40, 0x00, 0x01};
}

// A 16 x 16 image in one tile of tile_width x tile_length pixels, deflate
// compressed, of 16-bit RGB samples (palette: 8-bit palette indexes, with
// a colour map). padding bytes follow the tile's data, to give the file a
// size of its own.
inline std::vector<unsigned char> tiled_16x16(std::uint32_t tile_width, std::uint32_t tile_length,
                                              bool palette = false, std::size_t padding = 0)
{
    using namespace test_support;
    std::vector<unsigned char> data = deflated_zeros();
    const auto tile_bytes = static_cast<std::uint32_t>(data.size());
    data.resize(data.size() + padding, 0);
    tiff_builder b;
    b.pixels(data).entry(tag_width, tiff_long, 1, 16).entry(tag_length, tiff_long, 1, 16);
    if (palette) {
        b.entry_short(tag_bits, 8)
            .entry_short(tag_compression, compression_deflate)
            .entry_short(tag_photometric, photometric_palette)
            .entry_short(tag_samples_per_pixel, 1);
    } else {
        b.entry_at_shorts(tag_bits, tiff_short, {16, 16, 16})
            .entry_short(tag_compression, compression_deflate)
            .entry_short(tag_photometric, 2)
            .entry_short(tag_samples_per_pixel, 3);
    }
    b.entry_short(tag_planar, 1);
    if (palette) {
        std::vector<std::uint16_t> map(3 * 256);
        for (std::size_t i = 0; i < map.size(); ++i) {
            map[i] = static_cast<std::uint16_t>((i % 256) * 257);
        }
        b.entry_at_shorts(tag_color_map, tiff_short, map);
    }
    b.entry(tag_tile_width, tiff_long, 1, tile_width)
        .entry(tag_tile_length, tiff_long, 1, tile_length)
        .entry_pixel_offset(tag_tile_offsets, tiff_long, 1)
        .entry(tag_tile_byte_counts, tiff_long, 1, tile_bytes);
    return b.build();
}

// The four files of the first report, and one whose tile only the block
// cap refuses (a 64 KiB file could unpack to 64 MiB).
struct hostile_file {
    const char *name;
    std::vector<unsigned char> bytes;
};

inline std::vector<hostile_file> hostile_tiled_files()
{
    return {
        {"tiles_65520_rgb16", tiled_16x16(65520, 65520)},
        {"tiles_16_by_2g", tiled_16x16(16, 2147483632u)},
        {"tiles_16384_rgb16", tiled_16x16(16384, 16384)},
        {"tiles_65520_palette", tiled_16x16(65520, 65520, true)},
        {"tiles_2048_padded", tiled_16x16(2048, 2048, false, 64 * 1024)},
    };
}

} // namespace decode_files

#endif

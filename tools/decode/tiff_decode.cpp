#include "tiff_decode.h"

#include "memory_tiff.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vftool {

namespace {

std::uint16_t load_u16(const unsigned char *p)
{
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::string with_error(const std::string &what, const std::string &error)
{
    return error.empty() ? what : what + ": " + error;
}

std::uint16_t widen(std::uint32_t sample, std::uint16_t bits)
{
    return bits == 8 ? static_cast<std::uint16_t>(sample * 257)
                     : static_cast<std::uint16_t>(sample);
}

// How a file of 8- or 16-bit samples lays them out.
struct sample_layout {
    std::uint16_t bits = 0;
    std::uint16_t samples = 0;
    int planes = 1;   // samples in planes of their own: one plane each
    int per_unit = 1; // samples a pixel in one plane
};

sample_layout layout_of(TIFF *tiff)
{
    sample_layout l;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    l.planes = planar == PLANARCONFIG_SEPARATE ? l.samples : 1;
    l.per_unit = l.planes == 1 ? l.samples : 1;
    return l;
}

// Stores the samples of count pixels of one plane, read at from, as the
// pixels of row y from column x on. Grey fills all three samples; colour
// files give their first three.
void store_pixels(const sample_layout &l, const unsigned char *from, int plane, std::uint32_t x,
                  std::uint32_t y, std::uint32_t count, image48 *image)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t *px = image->pixel(static_cast<int>(x + i), static_cast<int>(y));
        for (int c = 0; c < l.per_unit; ++c) {
            const std::size_t index = static_cast<std::size_t>(i) * l.per_unit + c;
            const std::uint32_t sample = l.bits == 8 ? from[index] : load_u16(from + index * 2);
            const int channel = l.planes == 1 ? c : plane;
            if (l.samples < 3) {
                if (channel == 0) {
                    px[0] = px[1] = px[2] = widen(sample, l.bits);
                }
            } else if (channel < 3) {
                px[channel] = widen(sample, l.bits);
            }
        }
    }
}

// Strips of 8- or 16-bit samples, contiguous or planar: read scanline by
// scanline (libtiff swaps the bytes of big-endian files).
bool decode_by_scanline(TIFF *tiff, std::uint32_t width, std::uint32_t length, image48 *image)
{
    const sample_layout l = layout_of(tiff);
    const tmsize_t line_size = TIFFScanlineSize(tiff);
    const std::size_t needed = static_cast<std::size_t>(width) * l.per_unit * (l.bits / 8);
    if (l.samples < 1 || line_size <= 0 || static_cast<std::size_t>(line_size) < needed) {
        return false;
    }
    std::vector<unsigned char> line(static_cast<std::size_t>(line_size));
    for (std::uint32_t y = 0; y < length; ++y) {
        for (int plane = 0; plane < l.planes; ++plane) {
            if (TIFFReadScanline(tiff, line.data(), y, static_cast<std::uint16_t>(plane)) < 0) {
                return false;
            }
            store_pixels(l, line.data(), plane, 0, y, width, image);
        }
    }
    return true;
}

// Tiles of 8- or 16-bit samples, contiguous or planar: read tile by tile.
bool decode_by_tile(TIFF *tiff, std::uint32_t width, std::uint32_t length, image48 *image)
{
    const sample_layout l = layout_of(tiff);
    std::uint32_t tile_width = 0, tile_length = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tile_width);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tile_length);
    const tmsize_t tile_size = TIFFTileSize(tiff);
    const std::size_t needed =
        static_cast<std::size_t>(tile_width) * tile_length * l.per_unit * (l.bits / 8);
    if (l.samples < 1 || tile_width == 0 || tile_length == 0 || tile_size <= 0 ||
        static_cast<std::size_t>(tile_size) < needed) {
        return false;
    }
    std::vector<unsigned char> tile(static_cast<std::size_t>(tile_size));
    const std::size_t row_bytes = static_cast<std::size_t>(tile_width) * l.per_unit * (l.bits / 8);
    for (std::uint32_t ty = 0; ty < length; ty += tile_length) {
        for (std::uint32_t tx = 0; tx < width; tx += tile_width) {
            for (int plane = 0; plane < l.planes; ++plane) {
                if (TIFFReadTile(tiff, tile.data(), tx, ty, 0, static_cast<std::uint16_t>(plane)) <
                    0) {
                    return false;
                }
                const std::uint32_t across = std::min(tile_width, width - tx);
                for (std::uint32_t r = 0; r < tile_length && ty + r < length; ++r) {
                    store_pixels(l, tile.data() + row_bytes * r, plane, tx, ty + r, across, image);
                }
            }
        }
    }
    return true;
}

// Everything else (palette, YCbCr, odd bit depths): libtiff's RGBA
// rendering, 8 bits a sample.
bool decode_as_rgba(TIFF *tiff, std::uint32_t width, std::uint32_t length, image48 *image)
{
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * length);
    if (TIFFReadRGBAImageOriented(tiff, width, length, raster.data(), ORIENTATION_TOPLEFT, 0) ==
        0) {
        return false;
    }
    for (std::uint32_t y = 0; y < length; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t v = raster[static_cast<std::size_t>(y) * width + x];
            std::uint16_t *px = image->pixel(static_cast<int>(x), static_cast<int>(y));
            px[0] = widen(TIFFGetR(v), 8);
            px[1] = widen(TIFFGetG(v), 8);
            px[2] = widen(TIFFGetB(v), 8);
        }
    }
    return true;
}

// The refusal of a header that claims more pixels than the file can hold
// or the tool takes; empty when the image may be decoded.
std::string claimed_size_refusal(TIFF *tiff, std::uint32_t width, std::uint32_t length,
                                 std::size_t file_size)
{
    const std::string claimed =
        "the header claims " + std::to_string(width) + " x " + std::to_string(length) + " pixels";
    if (width == 0 || length == 0) {
        return claimed + ", an empty image";
    }
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * length;
    if (pixels > decode_pixel_cap) {
        return claimed + ", more than the " + std::to_string(decode_pixel_cap) +
               " this tool decodes";
    }
    std::uint16_t bits = 1, samples = 1, compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    const std::uint64_t row_bits = static_cast<std::uint64_t>(width) * samples * bits;
    const std::uint64_t bytes = (row_bits + 7) / 8 * length;
    const std::uint64_t room = compression == COMPRESSION_NONE
                                   ? static_cast<std::uint64_t>(file_size)
                                   : static_cast<std::uint64_t>(file_size) * decode_most_per_byte;
    if (bytes > room) {
        return claimed + " (" + std::to_string(bytes) + " bytes of samples), more than a " +
               std::to_string(file_size) + "-byte file can hold" +
               (compression == COMPRESSION_NONE
                    ? ""
                    : " at " + std::to_string(decode_most_per_byte) + " times its size");
    }
    return std::string();
}

} // namespace

bool decode_tiff(const std::vector<unsigned char> &file, image48 *image, input_error *error)
{
    // libtiff's own blocks stay within the largest image the file may hold.
    const std::uint64_t most = std::min<std::uint64_t>(
        6 * decode_pixel_cap, static_cast<std::uint64_t>(file.size()) * decode_most_per_byte);
    memory_tiff t;
    if (!open_memory_tiff(file, static_cast<tmsize_t>(most + (1u << 20)), &t)) {
        error->message = with_error("libtiff cannot read it", t.error);
        return false;
    }
    TIFF *tiff = t.tiff.get();
    std::uint32_t width = 0, length = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &length);
    const std::string too_big = claimed_size_refusal(tiff, width, length, file.size());
    if (!too_big.empty()) {
        error->message = too_big;
        return false;
    }
    *image = make_image48(static_cast<int>(width), static_cast<int>(length));

    std::uint16_t bits = 0, photometric = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    const bool plain = (bits == 8 || bits == 16) &&
                       (photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_MINISBLACK);
    const bool ok = !plain              ? decode_as_rgba(tiff, width, length, image)
                    : TIFFIsTiled(tiff) ? decode_by_tile(tiff, width, length, image)
                                        : decode_by_scanline(tiff, width, length, image);
    if (!ok) {
        *image = image48();
        error->message = with_error("libtiff cannot decode it", t.error);
        return false;
    }
    return true;
}

} // namespace vftool

#include "decode/tiff_decode.h"

#include "decode/memory_tiff.h"
#include "decode/tiff_form.h"

#include <algorithm>
#include <cstring>
#include <new>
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

// What the first directory declares, as far as the decoder needs it.
struct tiff_shape {
    std::uint32_t width = 0;
    std::uint32_t length = 0;
    std::uint16_t bits = 1;
    std::uint16_t samples = 1;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t photometric = 0;
    std::uint16_t compression = COMPRESSION_NONE;
    bool tiled = false;
    std::uint32_t tile_width = 0;
    std::uint32_t tile_length = 0;

    bool separate() const { return planar == PLANARCONFIG_SEPARATE && samples > 1; }
    // 8- or 16-bit grey or RGB: read as stored. Everything else (palette,
    // YCbCr, odd bit depths) goes through libtiff's RGBA rendering.
    bool plain() const
    {
        return (bits == 8 || bits == 16) &&
               (photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_MINISBLACK);
    }
};

tiff_shape shape_of(TIFF *tiff)
{
    tiff_shape s;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &s.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &s.length);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &s.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &s.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &s.planar);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &s.photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &s.compression);
    s.tiled = TIFFIsTiled(tiff) != 0;
    if (s.tiled) {
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &s.tile_width);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &s.tile_length);
    }
    return s;
}

// How a file of 8- or 16-bit samples lays them out.
struct sample_layout {
    std::uint16_t bits = 0;
    std::uint16_t samples = 0;
    int planes = 1;   // samples in planes of their own: one plane each
    int per_unit = 1; // samples a pixel in one plane
};

sample_layout layout_of(const tiff_shape &s)
{
    sample_layout l;
    l.bits = s.bits;
    l.samples = s.samples;
    l.planes = s.separate() ? s.samples : 1;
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

// Planes the decoder reads: the first three samples give the image, so a
// separate-plane file's further planes (alpha, extra samples) are never
// read.
int planes_read(const sample_layout &l)
{
    return std::min(l.planes, 3);
}

// Strips of 8- or 16-bit samples, contiguous or planar: row by row, one
// plane after the other, so that every strip is decoded from its start
// once (a compressed strip can only be read in order).
bool decode_by_scanline(TIFF *tiff, const tiff_shape &s, image48 *image)
{
    const sample_layout l = layout_of(s);
    const tmsize_t line_size = TIFFScanlineSize(tiff);
    const std::size_t needed = static_cast<std::size_t>(s.width) * l.per_unit * (l.bits / 8);
    if (l.samples < 1 || line_size <= 0 || static_cast<std::size_t>(line_size) < needed) {
        return false;
    }
    std::vector<unsigned char> line(static_cast<std::size_t>(line_size));
    for (int plane = 0; plane < planes_read(l); ++plane) {
        for (std::uint32_t y = 0; y < static_cast<std::uint32_t>(image->rows); ++y) {
            if (TIFFReadScanline(tiff, line.data(), y, static_cast<std::uint16_t>(plane)) < 0) {
                return false;
            }
            store_pixels(l, line.data(), plane, 0, y, s.width, image);
        }
    }
    return true;
}

// Tiles of 8- or 16-bit samples, contiguous or planar: tile by tile, each
// plane's tiles after the previous plane's.
bool decode_by_tile(TIFF *tiff, const tiff_shape &s, image48 *image)
{
    const sample_layout l = layout_of(s);
    const tmsize_t tile_size = TIFFTileSize(tiff);
    const std::size_t row_bytes =
        static_cast<std::size_t>(s.tile_width) * l.per_unit * (l.bits / 8);
    if (l.samples < 1 || s.tile_width == 0 || s.tile_length == 0 || tile_size <= 0 ||
        static_cast<std::size_t>(tile_size) / s.tile_length < row_bytes) {
        return false;
    }
    std::vector<unsigned char> tile(static_cast<std::size_t>(tile_size));
    for (int plane = 0; plane < planes_read(l); ++plane) {
        const std::uint32_t rows = static_cast<std::uint32_t>(image->rows);
        for (std::uint32_t ty = 0; ty < rows; ty += s.tile_length) {
            for (std::uint32_t tx = 0; tx < s.width; tx += s.tile_width) {
                if (TIFFReadTile(tiff, tile.data(), tx, ty, 0, static_cast<std::uint16_t>(plane)) <
                    0) {
                    return false;
                }
                const std::uint32_t across = std::min(s.tile_width, s.width - tx);
                for (std::uint32_t r = 0; r < s.tile_length && ty + r < rows; ++r) {
                    store_pixels(l, tile.data() + row_bytes * r, plane, tx, ty + r, across, image);
                }
                if (s.width - tx <= s.tile_width) {
                    break; // the last column of tiles: tx + tile_width could wrap
                }
            }
            if (rows - ty <= s.tile_length) {
                break;
            }
        }
    }
    return true;
}

// Everything else: libtiff's RGBA rendering, 8 bits a sample.
bool decode_as_rgba(TIFF *tiff, const tiff_shape &s, image48 *image)
{
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(s.width) * s.length);
    if (TIFFReadRGBAImageOriented(tiff, s.width, s.length, raster.data(), ORIENTATION_TOPLEFT, 0) ==
        0) {
        return false;
    }
    for (std::uint32_t y = 0; y < static_cast<std::uint32_t>(image->rows); ++y) {
        for (std::uint32_t x = 0; x < s.width; ++x) {
            const std::uint32_t v = raster[static_cast<std::size_t>(y) * s.width + x];
            std::uint16_t *px = image->pixel(static_cast<int>(x), static_cast<int>(y));
            px[0] = widen(TIFFGetR(v), 8);
            px[1] = widen(TIFFGetG(v), 8);
            px[2] = widen(TIFFGetB(v), 8);
        }
    }
    return true;
}

std::string claimed(const tiff_shape &s)
{
    return "the header claims " + std::to_string(s.width) + " x " + std::to_string(s.length) +
           " pixels";
}

// How many bytes a file of file_size bytes can give, and in words.
std::uint64_t room_of(const tiff_shape &s, std::size_t file_size)
{
    return s.compression == COMPRESSION_NONE
               ? static_cast<std::uint64_t>(file_size)
               : static_cast<std::uint64_t>(file_size) * decode_most_per_byte;
}

std::string room_words(const tiff_shape &s, std::size_t file_size)
{
    return "a " + std::to_string(file_size) + "-byte file can hold" +
           (s.compression == COMPRESSION_NONE
                ? ""
                : " at " + std::to_string(decode_most_per_byte) + " times its size");
}

// The refusal of a header that claims more pixels than the file can hold
// or the tool takes; empty when the image may be decoded.
std::string claimed_size_refusal(const tiff_shape &s, std::size_t file_size)
{
    if (s.width == 0 || s.length == 0) {
        return claimed(s) + ", an empty image";
    }
    const std::uint64_t pixels = static_cast<std::uint64_t>(s.width) * s.length;
    if (pixels > decode_pixel_cap) {
        return claimed(s) + ", more than the " + std::to_string(decode_pixel_cap) +
               " this tool decodes";
    }
    const std::uint64_t row_bits = static_cast<std::uint64_t>(s.width) * s.samples * s.bits;
    const std::uint64_t bytes = (row_bits + 7) / 8 * s.length;
    if (bytes > room_of(s, file_size)) {
        return claimed(s) + " (" + std::to_string(bytes) + " bytes of samples), more than " +
               room_words(s, file_size);
    }
    return std::string();
}

// The refusal of a strip, tile or row whose buffer would be larger than
// the file can fill or the image needs; empty when every block the path
// takes is within both. libtiff's RGBA rendering of separate planes holds
// a block of each of up to four planes at once.
std::string block_size_refusal(TIFF *tiff, const tiff_shape &s, std::size_t file_size,
                               std::string *libtiff_error)
{
    struct block {
        std::string words; // the blocks and the size of each
        std::uint64_t bytes;
    };
    std::vector<block> blocks;
    if (s.tiled) {
        const std::uint64_t bytes = TIFFTileSize64(tiff);
        blocks.push_back({"tiles of " + std::to_string(s.tile_width) + " x " +
                              std::to_string(s.tile_length) + " pixels, " + std::to_string(bytes) +
                              " bytes a tile",
                          bytes});
    } else {
        const std::uint64_t strip = TIFFStripSize64(tiff), row = TIFFScanlineSize64(tiff);
        blocks.push_back({"strips of " + std::to_string(strip) + " bytes", strip});
        blocks.push_back({"rows of " + std::to_string(row) + " bytes", row});
    }
    const std::uint64_t held =
        !s.plain() && s.separate() ? std::min<std::uint64_t>(s.samples, 4) : 1;
    const std::uint64_t pixels = static_cast<std::uint64_t>(s.width) * s.length;
    const std::uint64_t cap = decode_block_cap(pixels) / held;
    for (const block &b : blocks) {
        if (b.bytes == 0) {
            // libtiff found the size past what it can count.
            return with_error(claimed(s) + " in blocks whose size libtiff cannot count",
                              *libtiff_error);
        }
        if (b.bytes > room_of(s, file_size)) {
            return claimed(s) + " in " + b.words + ", more than " + room_words(s, file_size);
        }
        if (b.bytes > cap) {
            return claimed(s) + " in " + b.words + ", more than the " + std::to_string(cap) +
                   " bytes this tool takes for one block of such an image";
        }
    }
    return std::string();
}

bool decode_open_tiff(TIFF *tiff, std::size_t file_size, std::string *libtiff_error, image48 *image,
                      decode_error *error, int rows_wanted)
{
    const tiff_shape s = shape_of(tiff);
    std::string refusal = claimed_size_refusal(s, file_size);
    if (refusal.empty()) {
        refusal = block_size_refusal(tiff, s, file_size, libtiff_error);
    }
    if (!refusal.empty()) {
        *error = {decode_fault::too_large, refusal};
        return false;
    }
    // Strips and tiles from the top hold the rows wanted; libtiff's RGBA
    // rendering is of the whole image, of which the rows wanted are kept.
    *image = make_image48(static_cast<int>(s.width), static_cast<int>(s.length),
                          rows_wanted > 0 ? rows_wanted : -1);
    const bool ok = !s.plain() ? decode_as_rgba(tiff, s, image)
                    : s.tiled  ? decode_by_tile(tiff, s, image)
                               : decode_by_scanline(tiff, s, image);
    if (!ok) {
        std::string words = with_error("libtiff cannot decode it", *libtiff_error);
        // 12-bit packed and 32-bit (or floating-point) samples are what
        // scientific cameras write; the decoders take none of them.
        if (s.bits != 1 && s.bits != 2 && s.bits != 4 && s.bits != 8 && s.bits != 16) {
            words += "; the tool's decoders take 1, 2, 4, 8 or 16 bits a sample, not " +
                     std::to_string(s.bits) + ": save the captures with 16 bits a sample";
        }
        *error = {decode_fault::unreadable, words};
        return false;
    }
    return true;
}

} // namespace

int tiff_image_count(const std::vector<unsigned char> &file)
{
    // Only the chain of directories is walked (libtiff stops at a loop);
    // no directory's block is larger than a megabyte.
    memory_tiff t;
    if (file.size() < 8 || (file[0] != 'I' && file[0] != 'M') ||
        !open_memory_tiff(file, 1 << 20, &t)) {
        return 0;
    }
    return static_cast<int>(TIFFNumberOfDirectories(t.tiff.get()));
}

bool decode_tiff(const std::vector<unsigned char> &file, image48 *image, decode_error *error,
                 int rows_wanted, std::string *form)
{
    *image = image48();
    if (form != nullptr) {
        form->clear();
    }
    try {
        // libtiff's own blocks stay within the largest image the file may
        // hold; the decoder's checks bound them further before each read.
        const std::uint64_t most = std::min<std::uint64_t>(
            6 * decode_pixel_cap, static_cast<std::uint64_t>(file.size()) * decode_most_per_byte);
        memory_tiff t;
        if (!open_memory_tiff(file, static_cast<tmsize_t>(most + (1u << 20)), &t)) {
            *error = {decode_fault::unreadable, with_error("libtiff cannot read it", t.error)};
            return false;
        }
        if (form != nullptr) {
            *form = tiff_form_cause(t.tiff.get());
        }
        if (decode_open_tiff(t.tiff.get(), file.size(), &t.error, image, error, rows_wanted)) {
            return true;
        }
    } catch (const std::bad_alloc &) {
        *error = {decode_fault::no_memory, "no memory for the decoded image"};
    }
    *image = image48();
    return false;
}

} // namespace vftool

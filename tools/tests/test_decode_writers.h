// Captures of every layout people have, written with libtiff and libpng
// into memory, for the decoders' tests and the fuzz seeds: a 37 x 21 image
// (not a multiple of the 16-pixel tiles) whose every sample is known.
#ifndef VORNELFOCUS_TOOL_TESTS_DECODE_WRITERS_H
#define VORNELFOCUS_TOOL_TESTS_DECODE_WRITERS_H

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace decode_writers {

using bytes = std::vector<unsigned char>;

// Two full 16-pixel tiles across and one with 5 image columns, one full tile down and one with 5
// rows, so a plane takes 3 x 2 tiles, four of them partly outside the image.
constexpr int width = 37;
constexpr int height = 21;

// Sample c (0 red, 1 green, 2 blue, 3 alpha) of pixel (x, y) at 16 bits;
// at 8 bits it is the top byte, so that 8-bit files decode to it x 257
// exactly when written as sample / 257.
inline std::uint16_t sample16(int x, int y, int c)
{
    // The sum wraps to one byte b, and b x 257 repeats it in both halves: pixel (2, 1) green is 74
    // + 11 + 71 = 156, stored as 40092 (0x9C9C). So v / 257 and v >> 8 give the same byte.
    return static_cast<std::uint16_t>(((x * 37 + y * 11 + c * 71) % 256) * 257);
}

struct tiff_form {
    const char *name;
    int samples = 3;
    int bits = 16;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t predictor = 1; // 2: horizontal differencing
    bool tiled = false;
    bool big_endian = false;
    // Needs samples = 1 and bits = 8, as the map built in write_tiff has 256 entries for each
    // colour.
    bool palette = false;   // 8-bit indexes into a grey colour map
    int rows_per_strip = 4; // several strips, the last one short
};

// A file being written by libtiff, in memory.
struct memory_sink {
    bytes data;
    // May lie past the end of data after a seek; the next write then fills the gap.
    toff_t at = 0;
};

inline tmsize_t sink_read(thandle_t handle, void *buffer, tmsize_t size)
{
    auto *sink = static_cast<memory_sink *>(handle);
    // Reads stop at the end of data; at or past it n is 0, where the plain subtraction would wrap,
    // being unsigned.
    const toff_t n = std::min<toff_t>(
        static_cast<toff_t>(size), sink->at < sink->data.size() ? sink->data.size() - sink->at : 0);
    std::memcpy(buffer, sink->data.data() + sink->at, static_cast<std::size_t>(n));
    sink->at += n;
    return static_cast<tmsize_t>(n);
}

inline tmsize_t sink_write(thandle_t handle, void *buffer, tmsize_t size)
{
    auto *sink = static_cast<memory_sink *>(handle);
    const std::size_t end = static_cast<std::size_t>(sink->at) + static_cast<std::size_t>(size);
    // Grows only when the write passes the end, zero-filling any gap. A write over earlier bytes,
    // as when libtiff goes back to set the directory's offset in the header, keeps the size.
    if (end > sink->data.size()) {
        sink->data.resize(end);
    }
    std::memcpy(sink->data.data() + sink->at, buffer, static_cast<std::size_t>(size));
    sink->at = end;
    return size;
}

inline toff_t sink_seek(thandle_t handle, toff_t offset, int whence)
{
    auto *sink = static_cast<memory_sink *>(handle);
    const toff_t base = whence == SEEK_CUR   ? sink->at
                        : whence == SEEK_END ? static_cast<toff_t>(sink->data.size())
                                             : 0;
    // toff_t is unsigned, so a negative offset arrives wrapped and the sum wraps back: at 100, an
    // offset of -4 gives 96.
    sink->at = base + offset;
    return sink->at;
}

// Nothing to release: the sink belongs to write_tiff, which still reads its data after the close.
inline int sink_close(thandle_t)
{
    return 0;
}

inline toff_t sink_size(thandle_t handle)
{
    return static_cast<memory_sink *>(handle)->data.size();
}

// The sample a grey file holds for pixel (x, y): the green one.
inline std::uint16_t stored(const tiff_form &f, int x, int y, int c)
{
    // With one or two samples, c = 0 takes green and c = 1 takes alpha; with three or four, c is
    // the channel itself.
    const int channel = f.samples < 3 ? (c == 0 ? 1 : 3) : c;
    const std::uint16_t v = sample16(x, y, channel);
    return f.bits == 8 ? static_cast<std::uint16_t>(v / 257) : v;
}

// Returns an empty vector when libtiff cannot open the sink.
inline bytes write_tiff(const tiff_form &f)
{
    memory_sink sink;
    // The mode's second letter sets the file's byte order, big or little endian. Samples are
    // handed over in the machine's own order either way, and libtiff swaps them where the two
    // differ.
    TIFF *t = TIFFClientOpen(f.name, f.big_endian ? "wb" : "wl", &sink, sink_read, sink_write,
                             sink_seek, sink_close, sink_size, nullptr, nullptr);
    if (t == nullptr) {
        return {};
    }
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, f.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, f.samples);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, f.planar);
    TIFFSetField(t, TIFFTAG_COMPRESSION, f.compression);
    // Must follow the compression tag: libtiff knows the predictor tag only once a codec that uses
    // it is chosen.
    if (f.predictor != 1) {
        TIFFSetField(t, TIFFTAG_PREDICTOR, f.predictor);
    }
    std::vector<std::uint16_t> map(256);
    if (f.palette) {
        for (int i = 0; i < 256; ++i) {
            // Index i maps to i x 257, so index 156 decodes to 40092, the full 16-bit green
            // sample, in all three colours.
            map[i] = static_cast<std::uint16_t>(i * 257);
        }
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    } else {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                     f.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    }
    // The sample beyond grey or RGB is declared as alpha that is not multiplied into the colours,
    // which are stored unscaled.
    if (f.samples == 2 || f.samples == 4) {
        const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    const bool separate = f.planar == PLANARCONFIG_SEPARATE;
    const int per_unit = separate ? 1 : f.samples;
    const int bytes_per = f.bits / 8;
    // One block of rows x columns pixels from (x0, y0), plane p.
    auto block = [&](int x0, int y0, int columns, int rows, int plane) {
        // Starts at zero, so the parts of edge tiles outside the image stay zero: the tile at x =
        // 32 has image data in columns 0 to 4 only.
        bytes out(static_cast<std::size_t>(columns) * rows * per_unit * bytes_per, 0);
        for (int r = 0; r < rows; ++r) {
            for (int i = 0; i < columns; ++i) {
                for (int c = 0; c < per_unit; ++c) {
                    const int x = x0 + i, y = y0 + r;
                    if (x >= width || y >= height) {
                        continue;
                    }
                    const std::uint16_t v = stored(f, x, y, separate ? plane : c);
                    // Byte offset in the block: row 1, column 2, sample 1 of a 16-wide RGB tile at
                    // 16 bits is ((16 + 2) x 3 + 1) x 2 = 110.
                    const std::size_t at =
                        ((static_cast<std::size_t>(r) * columns + i) * per_unit + c) * bytes_per;
                    if (bytes_per == 1) {
                        out[at] = static_cast<unsigned char>(v);
                    } else {
                        std::memcpy(&out[at], &v, 2);
                    }
                }
            }
        }
        return out;
    };
    const int planes = separate ? f.samples : 1;
    if (f.tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
        for (int p = 0; p < planes; ++p) {
            for (int y = 0; y < height; y += 16) {
                for (int x = 0; x < width; x += 16) {
                    bytes b = block(x, y, 16, 16, p);
                    // A fresh block for each call, since libtiff may swap bytes in the buffer it
                    // is given.
                    TIFFWriteTile(t, b.data(), x, y, 0, static_cast<std::uint16_t>(p));
                }
            }
        }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, f.rows_per_strip);
        for (int p = 0; p < planes; ++p) {
            // Rows go in ascending order within a plane, as compressed strips cannot be written
            // out of sequence.
            for (int y = 0; y < height; ++y) {
                bytes b = block(0, y, width, 1, p);
                TIFFWriteScanline(t, b.data(), y, static_cast<std::uint16_t>(p));
            }
        }
    }
    // The close flushes the last data and writes the directory, so sink.data is a complete file
    // only after it.
    TIFFClose(t);
    return sink.data;
}

// bits must be a depth PNG allows for color_type; a palette takes at most 8.
struct png_form {
    const char *name;
    int color_type;
    int bits;
    bool interlaced = false;
};

inline void append_to(png_structp png, png_bytep data, std::size_t length)
{
    auto *out = static_cast<bytes *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The sample a PNG of that form holds for pixel (x, y), channel c of its
// own (grey is the green sample, a palette index the green one's top bits).
inline unsigned png_sample(const png_form &f, int x, int y, int c)
{
    const bool grey = (f.color_type & PNG_COLOR_MASK_COLOR) == 0;
    const bool palette = f.color_type == PNG_COLOR_TYPE_PALETTE;
    // Grey forms lack the colour bit: their first channel is green and their second alpha.
    const int channel = grey && c == 0 ? 1 : grey ? 3 : c;
    const unsigned v = sample16(x, y, palette ? 1 : channel);
    // Keeps the top bits: 40092 becomes 156 at 8 bits and 9 at 4 bits.
    return f.bits == 16 ? v : v >> (16 - f.bits);
}

inline bytes write_png(const png_form &f)
{
    bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, append_to, nullptr);
    png_set_IHDR(png, info, width, height, f.bits, f.color_type,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours(1u << f.bits);
    if (f.color_type == PNG_COLOR_TYPE_PALETTE) {
        // Index i is a grey of level i spread over 8 bits.
        for (std::size_t i = 0; i < colours.size(); ++i) {
            // The ends land exactly on 0 and 255: at 2 bits the levels are 0, 85, 170 and 255.
            const auto level = static_cast<png_byte>(i * 255 / (colours.size() - 1));
            colours[i] = {level, level, level};
        }
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    // Row bytes are rounded up, so 37 one-bit pixels take 5 bytes. The zero fill matters, as
    // samples under 16 bits are ORed in.
    std::vector<bytes> rows(height, bytes(png_get_rowbytes(png, info), 0));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const unsigned v = png_sample(f, x, y, c);
                const std::size_t bit = (static_cast<std::size_t>(x) * channels + c) * f.bits;
                if (f.bits == 16) {
                    // PNG stores 16-bit samples high byte first on every machine.
                    rows[y][bit / 8] = static_cast<unsigned char>(v >> 8);
                    rows[y][bit / 8 + 1] = static_cast<unsigned char>(v);
                } else {
                    // Samples fill a byte from its high bits down: at 2 bits, pixel 5 of a
                    // one-channel row starts at bit 10, so it goes into byte 1 shifted left by 8 -
                    // 2 - 2 = 4.
                    rows[y][bit / 8] |= static_cast<unsigned char>(v << (8 - f.bits - bit % 8));
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (bytes &r : rows) {
        pointers.push_back(r.data());
    }
    // Takes the whole image at once because Adam7 goes over the rows in seven passes; libpng runs
    // them here.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace decode_writers

#endif

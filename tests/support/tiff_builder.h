// Builds little-endian TIFF files byte by byte: the one writer of test
// files for the reader's tests, the fuzz seeds, the benchmarks and the host
// programs. It needs nothing but the standard library, so every target's
// compiler builds it (mingw, the i386 and aarch64 cross compilers).
//
// The file is laid out as: the 8-byte header, the pixel data, the values
// stored at offsets, then the one directory. Entries keep the order in which
// they were added.
#ifndef VORNELFOCUS_TEST_TIFF_BUILDER_H
#define VORNELFOCUS_TEST_TIFF_BUILDER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace test_support {

enum tiff_type : std::uint16_t {
    tiff_byte = 1,
    tiff_ascii = 2,
    tiff_short = 3,
    tiff_long = 4,
    tiff_rational = 5,
    tiff_sshort = 8,
    tiff_slong = 9,
};

enum tiff_tag : std::uint16_t {
    tag_width = 256,
    tag_length = 257,
    tag_bits = 258,
    tag_compression = 259,
    tag_photometric = 262,
    tag_strip_offsets = 273,
    tag_samples_per_pixel = 277,
    tag_rows_per_strip = 278,
    tag_strip_byte_counts = 279,
    tag_planar = 284,
};

class tiff_builder {
  public:
    // An entry whose value field holds value (its 4 bytes, little-endian).
    tiff_builder &entry(std::uint16_t tag, std::uint16_t type, std::int32_t count,
                        std::uint32_t value)
    {
        entries_.push_back({tag, type, count, value, kind::immediate, 0});
        return *this;
    }
    // An entry of one SHORT, with the two bytes after it in the value field.
    tiff_builder &entry_short(std::uint16_t tag, std::uint16_t value, std::uint16_t following = 0)
    {
        return entry(tag, tiff_short, 1, value | (static_cast<std::uint32_t>(following) << 16));
    }
    // An entry whose values are stored elsewhere in the file; the value field
    // holds their offset.
    tiff_builder &entry_at(std::uint16_t tag, std::uint16_t type, std::int32_t count,
                           std::vector<unsigned char> values)
    {
        blobs_.push_back(std::move(values));
        entries_.push_back({tag, type, count, 0, kind::blob, blobs_.size() - 1});
        return *this;
    }
    tiff_builder &entry_at_shorts(std::uint16_t tag, std::uint16_t type,
                                  std::vector<std::uint16_t> values)
    {
        std::vector<unsigned char> bytes(values.size() * 2);
        std::memcpy(bytes.data(), values.data(), bytes.size());
        return entry_at(tag, type, static_cast<std::int32_t>(values.size()), std::move(bytes));
    }
    // A StripOffsets-like entry whose value field holds the offset of the
    // pixel data plus extra.
    tiff_builder &entry_pixel_offset(std::uint16_t tag, std::uint16_t type, std::int32_t count,
                                     std::uint32_t extra = 0)
    {
        entries_.push_back({tag, type, count, extra, kind::pixel_offset, 0});
        return *this;
    }
    // A table of count LONG offsets, the first pointing at the pixel data and
    // each next one row_bytes further.
    tiff_builder &strip_offset_table(std::int32_t count, std::uint32_t strip_bytes)
    {
        entries_.push_back(
            {tag_strip_offsets, tiff_long, count, strip_bytes, kind::pixel_table, 0});
        return *this;
    }

    tiff_builder &pixels(std::vector<unsigned char> data)
    {
        pixels_ = std::move(data);
        return *this;
    }
    tiff_builder &magic(std::uint16_t first, std::uint16_t second)
    {
        byte_order_ = first;
        magic_ = second;
        return *this;
    }
    // Appends a second directory after the first (its entries a copy of
    // other's), for files with two images.
    tiff_builder &next_directory(const tiff_builder &other)
    {
        next_ = other.entries_;
        return *this;
    }

    std::vector<unsigned char> build() const
    {
        std::vector<unsigned char> out(8);
        put16(out, 0, byte_order_);
        put16(out, 2, magic_);
        const std::uint32_t pixel_offset = 8;
        append(out, pixels_);
        pad(out);
        std::vector<std::uint32_t> blob_offsets;
        for (const auto &b : blobs_) {
            blob_offsets.push_back(static_cast<std::uint32_t>(out.size()));
            append(out, b);
            pad(out);
        }
        std::vector<std::uint32_t> table_offsets;
        for (const auto &e : entries_) {
            if (e.how == kind::pixel_table) {
                table_offsets.push_back(static_cast<std::uint32_t>(out.size()));
                for (std::int32_t i = 0; i < e.count; ++i) {
                    std::vector<unsigned char> v(4);
                    put32(v, 0, pixel_offset + e.value * static_cast<std::uint32_t>(i));
                    append(out, v);
                }
            }
        }
        const auto ifd = static_cast<std::uint32_t>(out.size());
        put32(out, 4, ifd);
        write_directory(out, entries_, pixel_offset, blob_offsets, table_offsets);
        if (!next_.empty()) {
            put32(out, out.size() - 4, static_cast<std::uint32_t>(out.size()));
            write_directory(out, next_, pixel_offset, blob_offsets, table_offsets);
        }
        return out;
    }

  private:
    enum class kind {
        immediate,
        blob,
        pixel_offset,
        pixel_table
    };
    struct field {
        std::uint16_t tag;
        std::uint16_t type;
        std::int32_t count;
        std::uint32_t value;
        kind how;
        std::size_t blob;
    };

    static void put16(std::vector<unsigned char> &b, std::size_t at, std::uint16_t v)
    {
        std::memcpy(&b[at], &v, 2);
    }
    static void put32(std::vector<unsigned char> &b, std::size_t at, std::uint32_t v)
    {
        std::memcpy(&b[at], &v, 4);
    }
    // Appends by resize and copy: GCC 12 warns wrongly about insert here.
    static void append(std::vector<unsigned char> &out, const std::vector<unsigned char> &bytes)
    {
        const std::size_t at = out.size();
        out.resize(at + bytes.size());
        if (!bytes.empty()) {
            std::memcpy(&out[at], bytes.data(), bytes.size());
        }
    }
    static void pad(std::vector<unsigned char> &b)
    {
        if (b.size() % 2 != 0) {
            b.push_back(0);
        }
    }
    static void write_directory(std::vector<unsigned char> &out, const std::vector<field> &fields,
                                std::uint32_t pixel_offset,
                                const std::vector<std::uint32_t> &blob_offsets,
                                const std::vector<std::uint32_t> &table_offsets)
    {
        const std::size_t at = out.size();
        out.resize(at + 2 + 12 * fields.size() + 4, 0);
        put16(out, at, static_cast<std::uint16_t>(fields.size()));
        std::size_t table = 0;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const field &f = fields[i];
            const std::size_t e = at + 2 + 12 * i;
            put16(out, e, f.tag);
            put16(out, e + 2, f.type);
            put32(out, e + 4, static_cast<std::uint32_t>(f.count));
            std::uint32_t value = f.value;
            if (f.how == kind::blob) {
                value = blob_offsets[f.blob];
            } else if (f.how == kind::pixel_offset) {
                value = pixel_offset + f.value;
            } else if (f.how == kind::pixel_table) {
                value = table < table_offsets.size() ? table_offsets[table++] : 0;
            }
            put32(out, e + 8, value);
        }
    }

    std::uint16_t byte_order_ = 0x4949; // "II"
    std::uint16_t magic_ = 42;
    std::vector<unsigned char> pixels_;
    std::vector<std::vector<unsigned char>> blobs_;
    std::vector<field> entries_;
    std::vector<field> next_;
};

// Pixel data of width x height pixels of three 16-bit samples, sample c of
// pixel (x, y) given by value(x, y, c).
inline std::vector<unsigned char>
rgb48_pixels(int width, int height, const std::function<std::uint16_t(int, int, int)> &value)
{
    std::vector<unsigned char> out(static_cast<std::size_t>(width) *
                                   static_cast<std::size_t>(height) * 6);
    std::size_t at = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const std::uint16_t v = value(x, y, c);
                std::memcpy(&out[at], &v, 2);
                at += 2;
            }
        }
    }
    return out;
}

// The usual directory of a 48-bit RGB file of width x height pixels in one
// strip, as most writers lay it out; the pixels are the caller's to give.
inline tiff_builder rgb48_directory(int width, int height)
{
    tiff_builder b;
    b.entry(tag_width, tiff_long, 1, static_cast<std::uint32_t>(width))
        .entry(tag_length, tiff_long, 1, static_cast<std::uint32_t>(height))
        .entry_at_shorts(tag_bits, tiff_short, {16, 16, 16})
        .entry_short(tag_compression, 1)
        .entry_short(tag_photometric, 2)
        .entry_pixel_offset(tag_strip_offsets, tiff_long, 1)
        .entry_short(tag_samples_per_pixel, 3)
        .entry(tag_rows_per_strip, tiff_long, 1, static_cast<std::uint32_t>(height))
        .entry(tag_strip_byte_counts, tiff_long, 1, static_cast<std::uint32_t>(width * height * 6))
        .entry_short(tag_planar, 1);
    return b;
}

// That file with sample c of pixel (x, y) given by value(x, y, c).
inline tiff_builder rgb48_tiff(int width, int height,
                               const std::function<std::uint16_t(int, int, int)> &value)
{
    tiff_builder b = rgb48_directory(width, height);
    b.pixels(rgb48_pixels(width, height, value));
    return b;
}

// Pixel (x, y) holds red x, green y and blue x + y: a stored row shows which
// source row and pixel it came from.
inline std::uint16_t position_pattern(int x, int y, int c)
{
    return static_cast<std::uint16_t>(c == 0 ? x : (c == 1 ? y : x + y));
}

} // namespace test_support

#endif

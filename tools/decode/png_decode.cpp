#include "decode/png_decode.h"

#include "decode/tiff_decode.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace vftool {

namespace {

// The file as libpng reads it, and libpng's first error. The routines that
// call setjmp below hold nothing with a destructor: libpng leaves them by
// longjmp.
struct png_source {
    const unsigned char *data;
    std::size_t size;
    std::size_t at;
    char message[200];
};

void read_from_memory(png_structp png, png_bytep out, std::size_t length)
{
    auto *source = static_cast<png_source *>(png_get_io_ptr(png));
    if (length > source->size - source->at) {
        png_error(png, "the file ends inside its data");
    }
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

void keep_error(png_structp png, png_const_charp message)
{
    auto *source = static_cast<png_source *>(png_get_error_ptr(png));
    if (source->message[0] == '\0') {
        std::snprintf(source->message, sizeof source->message, "%s", message);
    }
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

struct png_header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bit_depth = 0;
    int color_type = 0;
    int channels = 0;
};

// After the transforms: rows of three samples of 8 or 16 bits.
struct png_rows {
    std::size_t row_bytes = 0;
    int bit_depth = 0;
    int channels = 0;
    int passes = 1;
};

bool read_header(png_structp png, png_infop info, png_header *header)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->bit_depth = png_get_bit_depth(png, info);
    header->color_type = png_get_color_type(png, info);
    header->channels = png_get_channels(png, info);
    return true;
}

// Palette and grey of fewer than 8 bits to 8, grey to RGB, alpha dropped
// (a palette's transparency is never turned into alpha).
bool set_transforms(png_structp png, png_infop info, const png_header &header, png_rows *rows)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    if (header.color_type == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if ((header.color_type & PNG_COLOR_MASK_COLOR) == 0) {
        if (header.bit_depth < 8) {
            png_set_expand_gray_1_2_4_to_8(png);
        }
        png_set_gray_to_rgb(png);
    }
    if ((header.color_type & PNG_COLOR_MASK_ALPHA) != 0) {
        png_set_strip_alpha(png);
    }
    rows->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    rows->row_bytes = png_get_rowbytes(png, info);
    rows->bit_depth = png_get_bit_depth(png, info);
    rows->channels = png_get_channels(png, info);
    return true;
}

void store_row(const unsigned char *row, int bit_depth, std::uint32_t y, image48 *image)
{
    for (int x = 0; x < image->width; ++x) {
        std::uint16_t *px = image->pixel(x, static_cast<int>(y));
        for (int c = 0; c < 3; ++c) {
            const std::size_t i = static_cast<std::size_t>(x) * 3 + c;
            // PNG's 16-bit samples are big-endian.
            px[c] = bit_depth == 16 ? static_cast<std::uint16_t>(row[2 * i] << 8 | row[2 * i + 1])
                                    : static_cast<std::uint16_t>(row[i] * 257);
        }
    }
}

// An image that is not interlaced is read row by row through one row's
// buffer, as far as the rows the image holds; an interlaced one needs all
// its rows at once (each pass adds pixels to every row).
bool read_pixels(png_structp png, const png_rows &rows, std::uint32_t height, unsigned char *buffer,
                 image48 *image)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    const bool whole = rows.passes > 1;
    const std::uint32_t held = static_cast<std::uint32_t>(image->rows);
    for (int pass = 0; pass < rows.passes; ++pass) {
        for (std::uint32_t y = 0; y < (whole ? height : held); ++y) {
            unsigned char *row = whole ? buffer + rows.row_bytes * y : buffer;
            png_read_row(png, row, nullptr);
            if (!whole) {
                store_row(row, rows.bit_depth, y, image);
            }
        }
    }
    if (whole) {
        for (std::uint32_t y = 0; y < held; ++y) {
            store_row(buffer + rows.row_bytes * y, rows.bit_depth, y, image);
        }
    }
    return true;
}

// The refusal of a header that claims more than the tool decodes or the
// file can unpack to; empty when it may be decoded.
std::string claimed_size_refusal(const png_header &h, std::size_t file_size)
{
    const std::string claimed = "the header claims " + std::to_string(h.width) + " x " +
                                std::to_string(h.height) + " pixels";
    const std::uint64_t pixels = static_cast<std::uint64_t>(h.width) * h.height;
    if (pixels > decode_pixel_cap) {
        return claimed + ", more than the " + std::to_string(decode_pixel_cap) +
               " this tool decodes";
    }
    // Each row unpacks to a filter byte and its samples.
    const std::uint64_t row_bits = static_cast<std::uint64_t>(h.width) * h.channels * h.bit_depth;
    const std::uint64_t bytes = ((row_bits + 7) / 8 + 1) * h.height;
    if (bytes > static_cast<std::uint64_t>(file_size) * decode_most_per_byte) {
        return claimed + " (" + std::to_string(bytes) + " bytes of samples), more than a " +
               std::to_string(file_size) + "-byte file can hold at " +
               std::to_string(decode_most_per_byte) + " times its size";
    }
    return std::string();
}

struct png_reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~png_reader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

std::string libpng_says(const png_source &source)
{
    return source.message[0] != '\0' ? std::string(": ") + source.message : std::string();
}

bool decode_png_file(const std::vector<unsigned char> &file, image48 *image, decode_error *error,
                     int rows_wanted)
{
    png_source source{file.data(), file.size(), 0, {}};
    png_reader r;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, keep_error, ignore_warning);
    if (r.png != nullptr) {
        r.info = png_create_info_struct(r.png);
    }
    if (r.info == nullptr) {
        *error = {decode_fault::no_memory, "no memory for libpng"};
        return false;
    }
    png_set_read_fn(r.png, &source, read_from_memory);
    // Width and height each up to the pixel cap (their product is checked
    // below); no ancillary chunk of more than 1 MiB is held.
    png_set_user_limits(r.png, static_cast<png_uint_32>(decode_pixel_cap),
                        static_cast<png_uint_32>(decode_pixel_cap));
    png_set_chunk_malloc_max(r.png, 1u << 20);

    png_header header;
    if (!read_header(r.png, r.info, &header)) {
        *error = {decode_fault::unreadable, "libpng cannot read it" + libpng_says(source)};
        return false;
    }
    const std::string refusal = claimed_size_refusal(header, file.size());
    if (!refusal.empty()) {
        *error = {decode_fault::too_large, refusal};
        return false;
    }
    png_rows rows;
    if (!set_transforms(r.png, r.info, header, &rows) || rows.channels != 3 ||
        (rows.bit_depth != 8 && rows.bit_depth != 16) ||
        rows.row_bytes < static_cast<std::size_t>(header.width) * 3 *
                             static_cast<std::size_t>(rows.bit_depth / 8)) {
        *error = {decode_fault::unreadable, "libpng cannot decode it" + libpng_says(source)};
        return false;
    }
    *image = make_image48(static_cast<int>(header.width), static_cast<int>(header.height),
                          rows_wanted > 0 ? rows_wanted : -1);
    std::vector<unsigned char> buffer(rows.row_bytes * (rows.passes > 1 ? header.height : 1));
    if (!read_pixels(r.png, rows, header.height, buffer.data(), image)) {
        *error = {decode_fault::unreadable, "libpng cannot decode it" + libpng_says(source)};
        return false;
    }
    return true;
}

} // namespace

bool is_png(const std::vector<unsigned char> &file)
{
    return file.size() >= 8 && png_sig_cmp(file.data(), 0, 8) == 0;
}

bool decode_png(const std::vector<unsigned char> &file, image48 *image, decode_error *error,
                int rows_wanted)
{
    *image = image48();
    try {
        if (decode_png_file(file, image, error, rows_wanted)) {
            return true;
        }
    } catch (const std::bad_alloc &) {
        *error = {decode_fault::no_memory, "no memory for the decoded image"};
    }
    *image = image48();
    return false;
}

} // namespace vftool

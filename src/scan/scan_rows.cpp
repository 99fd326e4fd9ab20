#include "scan/scan_rows.h"

#include "platform/bytes.h"

#include <cstring>

namespace vornelfocus {

void start_scan_image(unsigned char *scan_image)
{
    store_u16(scan_image + offset_bi_bit_count, 48);
    store_i32(scan_image + offset_bi_height, 0);
    store_i32(scan_image + offset_bi_width, scan_width);
}

void build_column_map(int width, std::int32_t map[scan_width])
{
    // i * (width - 1) * (1/256) is exact in double precision for every
    // 32-bit width, so the integer quotient gives the same pixel.
    const std::int64_t last = static_cast<std::int64_t>(width) - 1;
    for (int i = 0; i < scan_width; ++i) {
        map[i] = static_cast<std::int32_t>((i * last) / scan_width);
    }
}

int scan_rows_free(const unsigned char *scan_image)
{
    const std::int32_t stored = load_i32(scan_image + offset_bi_height);
    return stored >= scan_max_rows ? 0 : scan_max_rows - stored;
}

int append_resampled_rows(unsigned char *scan_image, const unsigned char *first_line,
                          std::size_t pixel_stride, std::size_t line_stride, int width,
                          int line_count)
{
    if (line_count <= 0 || width < 1) {
        return 0;
    }
    std::int32_t map[scan_width];
    build_column_map(width, map);
    std::size_t offsets[scan_width];
    for (int i = 0; i < scan_width; ++i) {
        offsets[i] = static_cast<std::size_t>(map[i]) * pixel_stride;
    }

    // The first row goes after the rows already counted, at the header's
    // row width; every row written here is 256 pixels.
    const std::int64_t row_width = load_i32(scan_image + offset_bi_width);
    const std::int32_t stored_before = load_i32(scan_image + offset_bi_height);
    std::int32_t stored = stored_before;
    unsigned char *destination = scan_image + header_size + row_width * 6 * stored;
    // A pixel moves as one 8-byte load and store where both stay inside the
    // source line and the row: the two extra bytes are the next output
    // pixel's, which its own store writes again. That holds for every
    // output pixel but the last once the line has two pixels or more: the
    // chosen pixel is then never the line's last, so 8 bytes from it lie
    // inside the line.
    const int wide_moves = width >= 2 ? scan_width - 1 : 0;
    const unsigned char *line = first_line;
    for (int j = 0; j < line_count && stored < scan_max_rows; ++j) {
        for (int i = 0; i < wide_moves; ++i) {
            std::uint64_t pixel;
            std::memcpy(&pixel, line + offsets[i], 8);
            std::memcpy(destination + 6 * i, &pixel, 8);
        }
        for (int i = wide_moves; i < scan_width; ++i) {
            std::memcpy(destination + 6 * i, line + offsets[i], 6);
        }
        destination += scan_row_bytes;
        line += line_stride;
        ++stored;
        store_i32(scan_image + offset_bi_height, stored);
    }
    return stored - stored_before;
}

int read_raw_lines(unsigned char *scan_image, int new_scan, const std::uint16_t *lines,
                   int samples_per_pixel, int width, int line_count)
{
    if (new_scan == 1) {
        start_scan_image(scan_image);
    }
    if (lines == nullptr) {
        return 0;
    }
    const std::size_t samples = samples_per_pixel == 4 ? 4 : 3;
    const std::size_t pixel_stride = samples * sizeof(std::uint16_t);
    const std::size_t line_stride = width > 0 ? pixel_stride * static_cast<std::size_t>(width) : 0;
    return append_resampled_rows(scan_image, reinterpret_cast<const unsigned char *>(lines),
                                 pixel_stride, line_stride, width, line_count);
}

} // namespace vornelfocus

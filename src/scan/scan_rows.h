// Rows of the scan image: the column map that resamples a source line to
// 256 pixels, and the one way both loaders append resampled rows.
#ifndef VORNELFOCUS_SCAN_ROWS_H
#define VORNELFOCUS_SCAN_ROWS_H

#include <cstddef>
#include <cstdint>

namespace vornelfocus {

constexpr int scan_width = 256;      // pixels in every stored row
constexpr int scan_max_rows = 768;   // rows a scan keeps at most
constexpr int scan_room_rows = 1024; // rows the scan image has room for
constexpr std::size_t scan_row_bytes = scan_width * 6;
constexpr std::size_t scan_image_bytes = 40 + scan_row_bytes * scan_room_rows; // 1,572,904

// Sets biBitCount 48, biHeight 0 and biWidth 256: a scan with no rows.
void start_scan_image(unsigned char *scan_image);

// Source pixel chosen for each of the 256 output pixels of a line of width
// pixels: floor(i * (width - 1) / 256). The divisor is 256, not 255, so the
// last source pixel of a line wider than 1 is never chosen. width >= 1.
void build_column_map(int width, std::int32_t map[scan_width]);

// Rows of the scan image that a call may still store: 768 - biHeight, never
// negative.
int scan_rows_free(const unsigned char *scan_image);

// Appends up to line_count source lines to the scan image, after the rows
// the header counts, and stops when the scan holds 768 rows; lines beyond
// that are not read. Line j starts line_stride bytes after line j - 1, and
// pixel p of a line pixel_stride bytes after pixel p - 1; the first three
// 16-bit samples of each chosen pixel are stored in their order. Returns the
// rows stored.
int append_resampled_rows(unsigned char *scan_image, const unsigned char *first_line,
                          std::size_t pixel_stride, std::size_t line_stride, int width,
                          int line_count);

// The loader behind f_set_pos: starts the scan image when new_scan is
// exactly 1, then appends the lines. A width below 1 or null lines store
// nothing. Returns the rows stored.
int read_raw_lines(unsigned char *scan_image, int new_scan, const std::uint16_t *lines,
                   int samples_per_pixel, int width, int line_count);

} // namespace vornelfocus

#endif

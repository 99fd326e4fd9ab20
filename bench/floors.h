// Floors: the cost of only reading the bytes a computation must read, and
// nothing else. Each returns a checksum so the reads cannot be dropped.
#ifndef VORNELFOCUS_BENCH_FLOORS_H
#define VORNELFOCUS_BENCH_FLOORS_H

#include <cstddef>
#include <cstdint>

namespace floors {

// The three samples of the 256 pixels that the column map picks from each
// of line_count lines of width pixels, pixel_stride bytes a pixel.
std::uint64_t read_chosen_pixels(const unsigned char *lines, std::size_t pixel_stride, int width,
                                 int line_count);

// The green samples f_set_pos_cal reads: 80 start lines of a 256-wide
// image, columns 84 to 170.
std::uint64_t read_band_lines(const unsigned char *image);

// A streaming read of bytes bytes.
std::uint64_t read_stream(const unsigned char *bytes, std::size_t size);

// The ten arguments of cal_f_peak.
std::uint64_t read_peak_arguments(const int samples[10]);

} // namespace floors

#endif

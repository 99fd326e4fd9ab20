// The noise of one capture, estimated from the capture itself: the median
// absolute difference between the green samples of neighbouring rows
// within each column, which edges and shading barely move.
#ifndef VORNELFOCUS_CAPTURE_NOISE_H
#define VORNELFOCUS_CAPTURE_NOISE_H

#include <cstddef>
#include <cstdint>

namespace vornelfocus {

// The estimate looks at no more than this many columns, in runs of
// adjacent ones spread evenly over the span, so that it costs a small share
// of cal_fpal's own pass on wide captures.
constexpr std::size_t noise_columns = 128;
constexpr std::size_t noise_blocks = 8;

struct noise_estimate {
    std::uint64_t looked_at; // green samples looked at
    std::uint64_t clipped;   // of those, at 65535
    double sigma;            // the noise of one sample; 0 with fewer than two rows
};

// Looks at columns columns (all up to 128, else 8 runs of 16 adjacent ones,
// the first at column 0 and the last ending at the last column) of rows
// rows from pixels on (6-byte pixels, rows row_bytes apart): counts the
// clipped green samples, and estimates the noise of one sample from the
// differences within rows 0 and 1, 2 and 3, and so on. Differences of 4,095
// and more count as 4,095, so the estimate stops near a noise of 4,300.
void estimate_capture_noise(const unsigned char *pixels, std::size_t row_bytes, std::size_t columns,
                            int rows, noise_estimate *out);

} // namespace vornelfocus

#endif

// The noise of one capture, estimated from the capture itself: the median
// absolute difference between the green samples of neighbouring rows
// within each column, which edges and shading barely move.
#ifndef VORNELFOCUS_CAPTURE_NOISE_H
#define VORNELFOCUS_CAPTURE_NOISE_H

#include <cstddef>
#include <cstdint>

namespace vornelfocus {

// The estimate looks at no more than this many columns, evenly spread, so
// that it costs a small share of cal_fpal's own pass on wide captures.
constexpr std::size_t noise_columns = 256;

struct noise_estimate {
    std::uint64_t looked_at; // green samples looked at
    std::uint64_t clipped;   // of those, at 65535
    double sigma;            // the noise of one sample; 0 with fewer than two rows
};

// Looks at every step-th of columns columns (step = ceil(columns / 256)) of
// rows rows from pixels on (6-byte pixels, rows row_bytes apart): counts
// the clipped green samples and estimates the noise of one sample. Row
// differences of 4,095 and more count as 4,095, so the estimate stops near
// a noise of 4,300.
void estimate_capture_noise(const unsigned char *pixels, std::size_t row_bytes, std::size_t columns,
                            int rows, noise_estimate *out);

} // namespace vornelfocus

#endif

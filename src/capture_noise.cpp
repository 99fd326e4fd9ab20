#include "capture_noise.h"

#include "bytes.h"

namespace vornelfocus {

namespace {

// A histogram of the absolute row differences on the stack (16 KB): the
// median is read from it without sorting and without the heap.
constexpr int difference_bins = 4096;

// For Gaussian noise of deviation s, a difference of two samples has
// deviation s * sqrt(2), and the median of its absolute value is 0.6745
// times that.
constexpr double median_to_sigma = 1.0 / (0.6745 * 1.4142135623730951);

// The median of the differences counted in bins, total in all: bin 0 holds
// the differences 0 and stands for [0, 0.5), bin b the differences b and
// stands for [b - 0.5, b + 0.5); the median is interpolated inside its bin,
// so a small noise is not rounded to a whole sample unit.
double histogram_median(const std::uint32_t bins[difference_bins], std::uint64_t total)
{
    const double half = static_cast<double>(total) * 0.5;
    double below = 0.0;
    for (int b = 0; b < difference_bins; ++b) {
        const double count = static_cast<double>(bins[b]);
        if (count > 0.0 && below + count >= half) {
            const double low = b == 0 ? 0.0 : static_cast<double>(b) - 0.5;
            const double width = b == 0 ? 0.5 : 1.0;
            const double share = (half - below) / count;
            return low + share * width;
        }
        below += count;
    }
    return static_cast<double>(difference_bins - 1);
}

} // namespace

void estimate_capture_noise(const unsigned char *pixels, std::size_t row_bytes, std::size_t columns,
                            int rows, noise_estimate *out)
{
    out->looked_at = 0;
    out->clipped = 0;
    out->sigma = 0.0;
    if (columns == 0 || rows < 1) {
        return;
    }
    const std::size_t step = (columns + noise_columns - 1) / noise_columns;
    std::uint32_t bins[difference_bins] = {};
    std::uint64_t clipped = 0;
    const unsigned char *green = pixels + 2;
    for (std::size_t x = 0; x < columns; x += step) {
        clipped += load_u16(green + 6 * x) == 65535 ? 1 : 0;
    }
    for (int r = 1; r < rows; ++r) {
        const unsigned char *above = green + row_bytes * static_cast<std::size_t>(r - 1);
        const unsigned char *here = above + row_bytes;
        for (std::size_t x = 0; x < columns; x += step) {
            const int g = load_u16(here + 6 * x);
            const int d = g - static_cast<int>(load_u16(above + 6 * x));
            const int magnitude = d < 0 ? -d : d;
            ++bins[magnitude < difference_bins ? magnitude : difference_bins - 1];
            clipped += g == 65535 ? 1 : 0;
        }
    }
    const std::uint64_t looked_columns = (columns + step - 1) / step;
    out->looked_at = looked_columns * static_cast<std::uint64_t>(rows);
    out->clipped = clipped;
    if (rows >= 2) {
        const std::uint64_t differences = looked_columns * static_cast<std::uint64_t>(rows - 1);
        out->sigma = histogram_median(bins, differences) * median_to_sigma;
    }
}

} // namespace vornelfocus

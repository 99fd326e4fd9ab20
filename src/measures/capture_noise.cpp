#include "measures/capture_noise.h"

#include "platform/bytes.h"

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

// The columns looked at: all of them up to noise_columns, else
// noise_blocks runs of adjacent columns spread evenly from the first column
// to the last, so that each row is read a few whole cache lines at a time.
struct column_runs {
    std::size_t count;
    std::size_t width;
    std::size_t start[noise_blocks];
};

column_runs choose_columns(std::size_t columns)
{
    column_runs runs{};
    if (columns <= noise_columns) {
        runs.count = 1;
        runs.width = columns;
        return runs;
    }
    runs.count = noise_blocks;
    runs.width = noise_columns / noise_blocks;
    const std::size_t last_start = columns - runs.width;
    for (std::size_t b = 0; b < noise_blocks; ++b) {
        runs.start[b] = last_start * b / (noise_blocks - 1);
    }
    return runs;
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
    const int pairs = rows / 2;
    const column_runs runs = choose_columns(columns);
    std::uint32_t bins[difference_bins] = {};
    std::uint64_t clipped = 0;
    const unsigned char *green = pixels + 2;
    // Rows in pairs (0 and 1, 2 and 3, ...): independent differences, each
    // row read once, and every run of a pair before the next pair, so that
    // the loads of a pair overlap.
    for (int p = 0; p < pairs; ++p) {
        const unsigned char *upper_row = green + row_bytes * static_cast<std::size_t>(2 * p);
        for (std::size_t b = 0; b < runs.count; ++b) {
            const unsigned char *upper = upper_row + 6 * runs.start[b];
            const unsigned char *lower = upper + row_bytes;
            for (std::size_t x = 0; x < runs.width; ++x) {
                const int u = load_u16(upper + 6 * x);
                const int l = load_u16(lower + 6 * x);
                const int d = u - l;
                const int magnitude = d < 0 ? -d : d;
                ++bins[magnitude < difference_bins ? magnitude : difference_bins - 1];
                clipped += (u == 65535 ? 1u : 0u) + (l == 65535 ? 1u : 0u);
            }
        }
    }
    // An odd row left over counts for the clipped samples alone.
    if (rows % 2 == 1) {
        const unsigned char *last_row = green + row_bytes * static_cast<std::size_t>(rows - 1);
        for (std::size_t b = 0; b < runs.count; ++b) {
            for (std::size_t x = 0; x < runs.width; ++x) {
                clipped += load_u16(last_row + 6 * (runs.start[b] + x)) == 65535 ? 1u : 0u;
            }
        }
    }
    const std::uint64_t looked_columns = runs.count * runs.width;
    out->looked_at = looked_columns * static_cast<std::uint64_t>(rows);
    out->clipped = clipped;
    if (pairs > 0) {
        out->sigma = histogram_median(bins, looked_columns * static_cast<std::uint64_t>(pairs)) *
                     median_to_sigma;
    }
}

} // namespace vornelfocus

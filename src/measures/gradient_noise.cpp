#include "measures/gradient_noise.h"

#include <algorithm>
#include <cmath>

namespace vornelfocus {

namespace {

// The checkerboard response [1 -2 1] x [1 -2 1] of white noise of variance
// v has variance 36 v; a Sobel response (each direction) 12 v.
constexpr double checker_gain = 36.0;
constexpr double sobel_gain = 24.0; // both directions

// A block's checkerboard energy, divided by its count, varies for white
// noise by a relative deviation of sqrt(checker_spread / count): the
// responses of neighbours overlap (their correlation, squared and summed
// over the 5 x 5 lags, is 3.78), and a square's variance is twice the
// square of the variance.
constexpr double checker_spread = 2.0 * 3.78;

// Blocks with fewer interior pixels than this give no estimate of their own.
constexpr std::uint32_t fewest_estimate_pixels = 64;

// Brightness bins by the root of the mean sample: 32 of 8 units of it each.
constexpr int bin_count = 32;
constexpr int bin_root_width = 8;

// The quietest quarter of each bin's blocks: the one a quarter of the way
// up, whose estimate is then corrected for the order it was taken in (the
// normal quantile of its rank, by Blom's rule; a small table, and a line
// near the quarter for more blocks).
constexpr double rank_quantile[32] = {0.0000,  -0.5895, -0.8694, -1.0491, -0.4972, -0.6433, -0.7583,
                                      -0.8525, -0.5716, -0.6554, -0.7279, -0.7916, -0.6020, -0.6608,
                                      -0.7137, -0.7618, -0.6185, -0.6638, -0.7055, -0.7441, -0.6289,
                                      -0.6657, -0.7001, -0.7324, -0.6360, -0.6670, -0.6963, -0.7241,
                                      -0.6412, -0.6680, -0.6935, -0.7178};

struct estimate {
    int bin;
    double variance; // of one sample
    double mean;     // sample
    std::uint32_t count;
};

struct point {
    double mean;
    double variance;
};

int bin_of(double mean)
{
    const int root = static_cast<int>(std::sqrt(mean));
    const int bin = root / bin_root_width;
    return bin < bin_count ? bin : bin_count - 1;
}

double quantile_of_rank(std::size_t rank, std::size_t n)
{
    if (n <= 32) {
        return rank_quantile[n - 1];
    }
    const double p = (static_cast<double>(rank) + 0.625) / (static_cast<double>(n) + 0.25);
    return -0.6745 + (p - 0.25) * 3.1468;
}

bool quieter(const estimate &a, const estimate &b)
{
    if (a.bin != b.bin) {
        return a.bin < b.bin;
    }
    if (a.variance != b.variance) {
        return a.variance < b.variance;
    }
    return a.mean < b.mean;
}

// Twice the signed area of o, a, b: above 0 when b lies left of o -> a.
double turn(const point &o, const point &a, const point &b)
{
    return (a.mean - o.mean) * (b.variance - o.variance) -
           (a.variance - o.variance) * (b.mean - o.mean);
}

// The variance at mean on the lower hull of points (count, by mean).
double hull_variance(const point *hull, std::size_t count, double mean)
{
    if (mean <= hull[0].mean) {
        return hull[0].variance;
    }
    for (std::size_t k = 1; k < count; ++k) {
        if (mean <= hull[k].mean) {
            const double span = hull[k].mean - hull[k - 1].mean;
            const double share = span > 0.0 ? (mean - hull[k - 1].mean) / span : 1.0;
            return hull[k - 1].variance + share * (hull[k].variance - hull[k - 1].variance);
        }
    }
    return hull[count - 1].variance;
}

} // namespace

std::size_t gradient_noise_scratch_bytes(std::size_t count)
{
    return count * sizeof(estimate);
}

double gradient_noise_energy(const gradient_block *blocks, std::size_t count, void *scratch)
{
    auto *estimates = static_cast<estimate *>(scratch);
    std::size_t n = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const gradient_block &b = blocks[k];
        if (b.count < fewest_estimate_pixels || b.clipped != 0) {
            continue;
        }
        const double pixels = static_cast<double>(b.count);
        const double mean = static_cast<double>(b.brightness) / pixels;
        estimates[n++] =
            estimate{bin_of(mean), static_cast<double>(b.checker_energy) / (checker_gain * pixels),
                     mean, b.count};
    }
    if (n == 0) {
        return 0.0;
    }
    std::sort(estimates, estimates + n, quieter);

    // One point a bin, in order of brightness, and their lower hull: the
    // noise grows with brightness along a line (photon and read noise), a
    // block of texture or edges lies above it, and blocks of dark and bright
    // rows mixed lie on the chord between the two.
    point points[bin_count];
    std::size_t point_count = 0;
    for (std::size_t first = 0; first < n;) {
        std::size_t end = first;
        while (end < n && estimates[end].bin == estimates[first].bin) {
            ++end;
        }
        const std::size_t members = end - first;
        const std::size_t rank = (members - 1) / 4;
        const estimate &e = estimates[first + rank];
        const double spread = std::sqrt(checker_spread / static_cast<double>(e.count));
        double shrink = 1.0 + quantile_of_rank(rank, members) * spread;
        shrink = shrink < 0.5 ? 0.5 : shrink;
        points[point_count++] = point{e.mean, e.variance / shrink};
        first = end;
    }
    point hull[bin_count];
    std::size_t hull_count = 0;
    for (std::size_t k = 0; k < point_count; ++k) {
        while (hull_count >= 2 &&
               turn(hull[hull_count - 2], hull[hull_count - 1], points[k]) <= 0.0) {
            --hull_count;
        }
        hull[hull_count++] = points[k];
    }

    // Every block's pixels at its brightness; clipped ones add no noise.
    double total = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        const gradient_block &b = blocks[k];
        if (b.count == 0 || b.clipped >= b.count) {
            continue;
        }
        const double mean = static_cast<double>(b.brightness) / static_cast<double>(b.count);
        const double unclipped = static_cast<double>(b.count - b.clipped);
        total += unclipped * (sobel_gain * hull_variance(hull, hull_count, mean));
    }
    return total;
}

} // namespace vornelfocus

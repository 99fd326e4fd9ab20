#include "measures/gradient_noise.h"

#include <algorithm>
#include <cmath>

namespace vornelfocus {

namespace {

// The checkerboard response [1 -2 1] x [1 -2 1] of white noise of variance
// v has variance 36 v; the Sobel responses of both directions 24 v. The two
// are uncorrelated (one kernel is even, the others odd), so ranking blocks
// by one does not bias the other.
constexpr double checker_gain = 36.0;
constexpr double sobel_gain = 24.0;

// Blocks with fewer interior pixels than this give no estimate of their own.
constexpr std::uint32_t fewest_estimate_pixels = 64;

// Brightness bins by the root of the mean sample: 32 of 8 units of it each.
constexpr int bin_count = 32;
constexpr int bin_root_width = 8;

// In each bin, the sixteenth of its blocks with the least Sobel energy are
// taken as flat first; then every block whose Sobel energy is within
// clean_margin of what their noise gives is flat too.
constexpr std::size_t quietest_share = 16;
constexpr double clean_margin = 1.5;

struct estimate {
    double energy;   // Sobel energy per pixel
    double variance; // of one sample, from the checkerboard energy
    double mean;     // sample
    double pixels;
};

// A block's rank among the blocks of its bin: by Sobel energy, then by its
// place (so that no two are equal and any selection gives the same set).
struct rank_key {
    double energy;
    std::size_t place;
};

bool operator<(const rank_key &a, const rank_key &b)
{
    return a.energy < b.energy || (a.energy == b.energy && a.place < b.place);
}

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

// The flat blocks of one bin (members, in the order of the capture): their
// pixel-weighted mean brightness and noise variance, every sum taken in
// that order. keys is room for members rank keys.
point bin_point(const estimate *e, std::size_t members, rank_key *keys)
{
    std::size_t taken = members / quietest_share;
    taken = taken < 1 ? 1 : taken;
    for (std::size_t k = 0; k < members; ++k) {
        keys[k] = rank_key{e[k].energy, k};
    }
    std::nth_element(keys, keys + (taken - 1), keys + members);
    const rank_key last_taken = keys[taken - 1];
    double pixels = 0.0;
    double variance = 0.0;
    for (std::size_t k = 0; k < members; ++k) {
        if (!(last_taken < rank_key{e[k].energy, k})) {
            pixels += e[k].pixels;
            variance += e[k].variance * e[k].pixels;
        }
    }
    const double limit = clean_margin * sobel_gain * (variance / pixels);
    pixels = 0.0;
    variance = 0.0;
    double mean = 0.0;
    for (std::size_t k = 0; k < members; ++k) {
        if (!(last_taken < rank_key{e[k].energy, k}) || e[k].energy <= limit) {
            pixels += e[k].pixels;
            variance += e[k].variance * e[k].pixels;
            mean += e[k].mean * e[k].pixels;
        }
    }
    return point{mean / pixels, variance / pixels};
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

std::uint64_t gradient_noise_scratch_bytes(std::uint64_t count)
{
    return count * (sizeof(estimate) + sizeof(rank_key));
}

double gradient_noise_energy(const gradient_block *blocks, std::size_t count, void *scratch)
{
    // The blocks that give an estimate, gathered bin by bin in the order of
    // the capture.
    std::size_t in_bin[bin_count + 1] = {};
    for (std::size_t k = 0; k < count; ++k) {
        const gradient_block &b = blocks[k];
        if (b.count >= fewest_estimate_pixels && b.clipped == 0) {
            ++in_bin[bin_of(static_cast<double>(b.brightness) / static_cast<double>(b.count)) + 1];
        }
    }
    for (int bin = 0; bin < bin_count; ++bin) {
        in_bin[bin + 1] += in_bin[bin];
    }
    const std::size_t n = in_bin[bin_count];
    if (n == 0) {
        return 0.0;
    }
    auto *estimates = static_cast<estimate *>(scratch);
    auto *keys = reinterpret_cast<rank_key *>(estimates + count);
    std::size_t next[bin_count];
    for (int bin = 0; bin < bin_count; ++bin) {
        next[bin] = in_bin[bin];
    }
    for (std::size_t k = 0; k < count; ++k) {
        const gradient_block &b = blocks[k];
        if (b.count < fewest_estimate_pixels || b.clipped != 0) {
            continue;
        }
        const double pixels = static_cast<double>(b.count);
        const double mean = static_cast<double>(b.brightness) / pixels;
        estimates[next[bin_of(mean)]++] =
            estimate{static_cast<double>(b.energy) / pixels,
                     static_cast<double>(b.checker_energy) / (checker_gain * pixels), mean, pixels};
    }

    // One point a bin, in order of brightness, and their lower hull: the
    // noise grows with brightness along a line (photon and read noise), a
    // bin of texture lies above it, and blocks of dark and bright rows
    // mixed lie on the chord between the two.
    point points[bin_count];
    std::size_t point_count = 0;
    for (int bin = 0; bin < bin_count; ++bin) {
        const std::size_t members = in_bin[bin + 1] - in_bin[bin];
        if (members > 0) {
            points[point_count++] = bin_point(estimates + in_bin[bin], members, keys);
        }
    }
    // No brighter bin is noisier than a darker one's estimate: the
    // variance never falls with brightness (clipped blocks are left out), so
    // a bin that only textured blocks reached takes the least of those above.
    for (std::size_t k = point_count - 1; k > 0; --k) {
        if (points[k - 1].variance > points[k].variance) {
            points[k - 1].variance = points[k].variance;
        }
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

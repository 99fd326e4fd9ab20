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

// The relative variance of a mean of squared Sobel responses (both
// directions) of white noise over n pixels is sobel_spread / n, of squared
// checkerboard responses checker_spread / n: the responses of neighbours
// overlap.
constexpr double sobel_spread = 3.61;
constexpr double checker_spread = 7.56;

// A bin's estimate bounds another's only when it lies lower than this many
// of its own deviations allow.
constexpr double bound_deviations = 3.0;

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
    double pixels; // the flat pixels behind the estimate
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
    return point{mean / pixels, variance / pixels, pixels};
}

// The least the variance of point k may be raised to by the others, were
// their estimates as high as chance lets them be (bound_deviations of their
// relative deviation above): that of any brighter one (the noise never
// falls with brightness), and the chord of any darker and brighter pair
// (it grows along a line, photon and read noise, or bends below it where
// clipping takes some away). A bin whose flattest blocks still hold
// texture lies far above them.
double bounded_variance(const point *points, std::size_t count, std::size_t k)
{
    double high[bin_count];
    for (std::size_t j = 0; j < count; ++j) {
        const double deviation = std::sqrt(checker_spread / points[j].pixels);
        high[j] = points[j].variance * (1.0 + bound_deviations * deviation);
    }
    double least = points[k].variance;
    for (std::size_t j = k + 1; j < count; ++j) {
        least = high[j] < least ? high[j] : least;
        for (std::size_t i = 0; i < k; ++i) {
            const double share =
                (points[k].mean - points[i].mean) / (points[j].mean - points[i].mean);
            const double chord = high[i] + share * (high[j] - high[i]);
            least = chord < least ? chord : least;
        }
    }
    return least;
}

// The variance at mean between the points (count, by mean), along straight
// lines; beyond the ends, the end's.
double variance_at(const point *points, std::size_t count, double mean)
{
    if (mean <= points[0].mean) {
        return points[0].variance;
    }
    for (std::size_t k = 1; k < count; ++k) {
        if (mean <= points[k].mean) {
            const double span = points[k].mean - points[k - 1].mean;
            const double share = span > 0.0 ? (mean - points[k - 1].mean) / span : 1.0;
            return points[k - 1].variance + share * (points[k].variance - points[k - 1].variance);
        }
    }
    return points[count - 1].variance;
}

} // namespace

std::uint64_t gradient_noise_scratch_bytes(std::uint64_t count)
{
    return count * (sizeof(estimate) + sizeof(rank_key));
}

double gradient_noise_deviation(const gradient_noise &noise, double pixels)
{
    if (!(pixels > 0.0) || !(noise.flat_pixels > 0.0)) {
        return 0.0;
    }
    return std::sqrt(sobel_spread / pixels + checker_spread / noise.flat_pixels);
}

double gradient_noise_deviation(const gradient_noise &noise, double pixels, double fine_energy,
                                double coarse_energy)
{
    const double total = fine_energy + coarse_energy;
    if (!(pixels > 0.0) || !(noise.flat_pixels > 0.0) || !(total > 0.0)) {
        return 0.0;
    }
    // The two scales' responses to white noise hardly correlate (the fine
    // ones are mostly of the highest frequencies, which a bin takes away);
    // the coarse one rests on a sixteenth of the pixels.
    const double bins_a_pixel = 1.0 / static_cast<double>(coarse_bin_side * coarse_bin_side);
    const double by_chance =
        (fine_energy * fine_energy + coarse_energy * coarse_energy / bins_a_pixel) /
        (total * total);
    return std::sqrt(sobel_spread / pixels * by_chance + checker_spread / noise.flat_pixels);
}

void estimate_gradient_noise(const gradient_block *blocks, const coarse_block *coarse,
                             const unsigned char *counted, std::size_t count, void *scratch,
                             gradient_noise *out)
{
    *out = gradient_noise{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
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
        return;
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
    point bounded[bin_count];
    for (std::size_t k = 0; k < point_count; ++k) {
        bounded[k] = points[k];
        bounded[k].variance = bounded_variance(points, point_count, k);
    }

    // Every block's pixels at its brightness (clipped ones add no noise).
    for (std::size_t k = 0; k < point_count; ++k) {
        out->flat_pixels += points[k].pixels;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const gradient_block &b = blocks[k];
        if (b.count == 0 || b.clipped >= b.count) {
            continue;
        }
        const double mean = static_cast<double>(b.brightness) / static_cast<double>(b.count);
        const double unclipped = static_cast<double>(b.count - b.clipped);
        const double variance = variance_at(bounded, point_count, mean);
        const double energy = unclipped * (sobel_gain * variance);
        // A bin sums 16 samples: its noise is 16 times one's; a clipped
        // sample adds none.
        const double coarse_energy = static_cast<double>(coarse[k].bins) *
                                     (unclipped / static_cast<double>(b.count)) *
                                     (coarse_noise_gain * variance);
        if (counted[k] != 0) {
            out->energy += energy;
            out->pixels += unclipped;
            out->coarse_energy += coarse_energy;
        } else {
            out->other_energy += energy;
            out->other_pixels += unclipped;
            out->coarse_other_energy += coarse_energy;
        }
    }
}

} // namespace vornelfocus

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

struct point {
    double mean;
    double variance;
    double pixels; // the flat pixels behind the estimate
    int bin;
};

// The blocks' brightness bins are by the root of the mean sample: bin b >=
// 1 holds the means whose correctly rounded root is at least 8 b, those
// from bin_edges[b] on (the root never falls as the mean grows). The edge
// is (8 b)^2, or the double just below it where the root of that one
// rounds up to 8 b already; mean_bin gives the bin of the truncated root
// / 8 without taking it.
constexpr double bin_edges[bin_count] = {0.0,
                                         0x1p+6,
                                         0x1p+8,
                                         0x1.2p+9,
                                         0x1p+10,
                                         0x1.8ffffffffffffp+10,
                                         0x1.2p+11,
                                         0x1.88p+11,
                                         0x1p+12,
                                         0x1.43fffffffffffp+12,
                                         0x1.8ffffffffffffp+12,
                                         0x1.e3fffffffffffp+12,
                                         0x1.2p+13,
                                         0x1.52p+13,
                                         0x1.88p+13,
                                         0x1.c2p+13,
                                         0x1p+14,
                                         0x1.20fffffffffffp+14,
                                         0x1.43fffffffffffp+14,
                                         0x1.68fffffffffffp+14,
                                         0x1.8ffffffffffffp+14,
                                         0x1.b8fffffffffffp+14,
                                         0x1.e3fffffffffffp+14,
                                         0x1.088p+15,
                                         0x1.2p+15,
                                         0x1.388p+15,
                                         0x1.52p+15,
                                         0x1.6c8p+15,
                                         0x1.88p+15,
                                         0x1.a48p+15,
                                         0x1.c2p+15,
                                         0x1.e08p+15};
static_assert(bin_edges[1] == bin_root_width * bin_root_width);

// bin_edges[b] <= mean for b up to the bin, by halves.
int mean_bin(double mean)
{
    int bin = 0;
    for (int step = bin_count / 2; step > 0; step /= 2) {
        bin += bin_edges[bin + step] <= mean ? step : 0;
    }
    return bin;
}

// A block's sums are far below 2^63 (its brightness below 2^24, its
// energies below 2^49): as signed integers they give the same doubles, in
// one instruction.
double to_double(std::uint64_t sum)
{
    return static_cast<double>(static_cast<std::int64_t>(sum));
}

// A block of 16 x 16 interior pixels divides by 256, which a product by
// 1/256 does exactly; the others divide.
constexpr std::uint32_t whole_block_pixels = gradient_block_side * gradient_block_side;
constexpr double whole_block_share = 1.0 / static_cast<double>(whole_block_pixels);

double per_pixel(std::uint64_t sum, std::uint32_t pixels)
{
    return pixels == whole_block_pixels ? to_double(sum) * whole_block_share
                                        : to_double(sum) / static_cast<double>(pixels);
}

// The mean of a whole block is its brightness B / 256 exactly, a whole
// number of 256ths, and no such number lies between an edge of a bin and
// the square just above it: so the mean reaches bin b's edge (8 b)^2 when
// B >= 16384 b^2, when B / 16384 (truncated) is at least b^2. The bins of
// those quotients (the largest is 256 x 65535 / 16384 < 1024):
constexpr std::uint64_t whole_block_quotient_shift = 14;
constexpr std::size_t whole_block_quotients = 1024;

struct quotient_bins {
    unsigned char of[whole_block_quotients];
};

constexpr quotient_bins make_quotient_bins()
{
    quotient_bins bins{};
    for (std::size_t q = 0; q < whole_block_quotients; ++q) {
        std::size_t bin = 0;
        while (bin + 1 < static_cast<std::size_t>(bin_count) && (bin + 1) * (bin + 1) <= q) {
            ++bin;
        }
        bins.of[q] = static_cast<unsigned char>(bin);
    }
    return bins;
}

constexpr quotient_bins whole_block_bins = make_quotient_bins();

int block_bin(std::uint64_t brightness, std::uint32_t pixels)
{
    if (pixels != whole_block_pixels) {
        return mean_bin(per_pixel(brightness, pixels));
    }
    const std::uint64_t q = brightness >> whole_block_quotient_shift;
    return whole_block_bins.of[q < whole_block_quotients ? q : whole_block_quotients - 1];
}

double mean_of(const gradient_block &b)
{
    return per_pixel(b.brightness, b.count);
}

double energy_of(const gradient_block &b)
{
    return per_pixel(b.energy, b.count);
}

double variance_of(const gradient_block &b)
{
    const double pixels = static_cast<double>(b.count);
    return to_double(b.checker_energy) / (checker_gain * pixels);
}

bool gives_estimate(const gradient_block &b)
{
    return b.count >= fewest_estimate_pixels && b.clipped == 0;
}

// Each block's bin in the scratch, with a flag once it is among its bin's
// quietest; blocks that give no estimate are marked apart.
constexpr unsigned char no_bin = 0xff;
constexpr unsigned char quietest_flag = 0x80;
constexpr unsigned char bin_mask = 0x1f;

// Where each bin's energies go: bin b's from first[b] on, in lanes by the
// block's place (next[lane][b], the next of that lane).
constexpr std::size_t lanes = 4;

struct bin_places {
    std::size_t first[bin_count + 1];
    std::size_t next[lanes][bin_count];
};

// Below this many energies a selection sorts them in part at once.
constexpr std::size_t fewest_sampled = 1024;
// A sample of this many energies at even steps bounds the one sought.
constexpr std::size_t sample_size = 256;
// The bound lies this many places of the sample above the sought rank's
// place there: enough that the sought energy lies below it all but never.
constexpr std::size_t sample_margin = 24;

// Moves the energies at most bound to the front (the order of both parts
// changes), without a branch on any energy; answers how many there are.
std::size_t gather_at_most(double *e, std::size_t count, double bound)
{
    std::size_t front = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const double value = e[k];
        e[k] = e[front];
        e[front] = value;
        front += value <= bound ? 1u : 0u;
    }
    return front;
}

// Puts the energy of rank rank (from 0) in place rank, those ranked below
// it before it, as std::nth_element does. The energies sought lie at the
// low end (a sixteenth): one pass moves those below a bound taken from a
// sample to the front, and the selection runs over them alone (over all,
// were the bound ever too low).
void select_rank(double *e, std::size_t count, std::size_t rank)
{
    if (count >= fewest_sampled) {
        double sample[sample_size];
        const std::size_t step = count / sample_size;
        for (std::size_t k = 0; k < sample_size; ++k) {
            sample[k] = e[k * step];
        }
        std::size_t place = rank / step + sample_margin;
        place = place < sample_size ? place : sample_size - 1;
        std::nth_element(sample, sample + place, sample + sample_size);
        const std::size_t front = gather_at_most(e, count, sample[place]);
        if (front > rank) {
            std::nth_element(e, e + rank, e + front);
            return;
        }
    }
    std::nth_element(e, e + rank, e + count);
}

// The flat blocks of every bin: the quietest of each (by Sobel energy,
// then by place in the capture: no two are equal, so the set is one) and
// those whose energy is within clean_margin of what their noise gives;
// their pixel-weighted mean brightness and noise variance, every sum of a
// bin taken in the order of the capture. energies is room for a double a
// block that gives an estimate, placed by places. Answers the points, by brightness.
std::size_t bin_points(const gradient_block *blocks, std::size_t count, unsigned char *bins,
                       bin_places *places, double *energies, point *points)
{
    // Each bin's energies together; the one at rank taken - 1 bounds the
    // quietest, and of the blocks of that energy, the first quota in the
    // capture are taken.
    const std::size_t *in_bin = places->first;
    for (std::size_t k = 0; k < count; ++k) {
        if (bins[k] != no_bin) {
            energies[places->next[k % lanes][bins[k]]++] = energy_of(blocks[k]);
        }
    }
    double last_taken[bin_count];
    std::size_t quota[bin_count];
    for (int bin = 0; bin < bin_count; ++bin) {
        const std::size_t members = in_bin[bin + 1] - in_bin[bin];
        if (members == 0) {
            continue;
        }
        std::size_t taken = members / quietest_share;
        taken = taken < 1 ? 1 : taken;
        double *e = energies + in_bin[bin];
        select_rank(e, members, taken - 1);
        last_taken[bin] = e[taken - 1];
        std::size_t below = 0;
        for (std::size_t j = 0; j + 1 < taken; ++j) {
            below += e[j] < last_taken[bin] ? 1u : 0u;
        }
        quota[bin] = taken - below;
    }

    double pixels[bin_count] = {};
    double variance[bin_count] = {};
    for (std::size_t k = 0; k < count; ++k) {
        if (bins[k] == no_bin) {
            continue;
        }
        const int bin = bins[k];
        const double energy = energy_of(blocks[k]);
        if (energy > last_taken[bin]) {
            continue;
        }
        if (energy == last_taken[bin]) {
            if (quota[bin] == 0) {
                continue;
            }
            --quota[bin];
        }
        bins[k] = static_cast<unsigned char>(bins[k] | quietest_flag);
        const double p = static_cast<double>(blocks[k].count);
        pixels[bin] += p;
        variance[bin] += variance_of(blocks[k]) * p;
    }
    double limit[bin_count];
    for (int bin = 0; bin < bin_count; ++bin) {
        limit[bin] = in_bin[bin + 1] > in_bin[bin]
                         ? clean_margin * sobel_gain * (variance[bin] / pixels[bin])
                         : 0.0;
        pixels[bin] = 0.0;
        variance[bin] = 0.0;
    }
    double mean[bin_count] = {};
    for (std::size_t k = 0; k < count; ++k) {
        if (bins[k] == no_bin) {
            continue;
        }
        const int bin = bins[k] & bin_mask;
        if ((bins[k] & quietest_flag) != 0 || energy_of(blocks[k]) <= limit[bin]) {
            const double p = static_cast<double>(blocks[k].count);
            pixels[bin] += p;
            variance[bin] += variance_of(blocks[k]) * p;
            mean[bin] += mean_of(blocks[k]) * p;
        }
    }
    std::size_t point_count = 0;
    for (int bin = 0; bin < bin_count; ++bin) {
        if (in_bin[bin + 1] > in_bin[bin]) {
            points[point_count++] =
                point{mean[bin] / pixels[bin], variance[bin] / pixels[bin], pixels[bin], bin};
        }
    }
    return point_count;
}

// The least the variance of point k may be raised to by the others, were
// their estimates as high as chance lets them be (high, bound_deviations
// of their relative deviation above): that of any brighter one (the noise
// never falls with brightness), and the chord of any darker and brighter
// pair (it grows along a line, photon and read noise, or bends below it
// where clipping takes some away). A bin whose flattest blocks still hold
// texture lies far above them.
double bounded_variance(const point *points, const double *high, std::size_t count, std::size_t k)
{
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

// The variance between the points along straight lines, beyond the ends
// the end's: the points' means (the one past the last infinite), and for
// each place k a mean may take among them (0 before the first, count past
// the last), the line it lies on: the point before's mean and variance,
// its span and rise to the next, and whether k is an end (the variance
// there is the end's, the line's is left aside without a branch).
struct noise_curve {
    double mean[bin_count + 1];
    double lower[bin_count + 1];
    double base[bin_count + 1];
    double span[bin_count + 1];
    double rise[bin_count + 1];
    unsigned char end[bin_count + 1];
    std::size_t count;
    // Where every point's mean lies in its own bin, those of the bins
    // below a mean's bin lie below it and those above above it: the first
    // point at least the mean is the first from its bin on, or the next.
    // A block's mean, a whole sum over at most 256 pixels, lies 1/256 or
    // more below the next bin's edge, and a point's mean strays from its
    // blocks' by rounding alone, far less in any frame below some 10^11
    // pixels; for larger ones the walk along the points is kept.
    bool in_own_bins;
    std::size_t from_bin[bin_count];
};

void make_curve(const point *points, std::size_t count, noise_curve *curve)
{
    curve->count = count;
    curve->in_own_bins = true;
    for (std::size_t k = 0; k <= count; ++k) {
        const bool end = k == 0 || k == count;
        const std::size_t before = k == 0 ? 0 : k - 1;
        curve->mean[k] = k < count ? points[k].mean : HUGE_VAL;
        curve->lower[k] = points[before].mean;
        curve->base[k] = points[before].variance;
        curve->span[k] = end ? 1.0 : points[k].mean - points[k - 1].mean;
        curve->rise[k] = end ? 0.0 : points[k].variance - points[k - 1].variance;
        curve->end[k] = end ? 1 : 0;
        if (k < count && mean_bin(points[k].mean) != points[k].bin) {
            curve->in_own_bins = false;
        }
    }
    std::size_t k = 0;
    for (int bin = 0; bin < bin_count; ++bin) {
        while (k < count && points[k].bin < bin) {
            ++k;
        }
        curve->from_bin[bin] = k;
    }
}

// The first point whose mean is at least mean (count where none is); bin
// is the mean's.
std::size_t first_point_at_least(const noise_curve &curve, int bin, double mean)
{
    if (curve.in_own_bins) {
        const std::size_t k = curve.from_bin[bin];
        return k + (curve.mean[k] < mean ? 1u : 0u);
    }
    std::size_t k = 0;
    while (k < curve.count && !(mean <= curve.mean[k])) {
        ++k;
    }
    return k;
}

double variance_at(const noise_curve &curve, int bin, double mean)
{
    const std::size_t k = first_point_at_least(curve, bin, mean);
    const double span = curve.span[k];
    const double share = span > 0.0 ? (mean - curve.lower[k]) / span : 1.0;
    const double on_line[2] = {curve.base[k] + share * curve.rise[k], curve.base[k]};
    return on_line[curve.end[k]];
}

} // namespace

std::uint64_t gradient_noise_scratch_bytes(std::uint64_t count)
{
    return count * (sizeof(double) + sizeof(unsigned char));
}

int gradient_brightness_bin(double mean)
{
    return mean_bin(mean);
}

int gradient_block_bin(std::uint64_t brightness, std::uint32_t pixels)
{
    return block_bin(brightness, pixels);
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
    // The blocks that give an estimate, counted bin by bin; each block's
    // bin kept.
    auto *energies = static_cast<double *>(scratch);
    auto *bins = reinterpret_cast<unsigned char *>(energies + count);
    // Counted and placed in lanes by the block's place, so that blocks one
    // after the other in a bin add to different counters.
    std::size_t in_lane[lanes][bin_count] = {};
    for (std::size_t k = 0; k < count; ++k) {
        const gradient_block &b = blocks[k];
        if (gives_estimate(b)) {
            const int bin = block_bin(b.brightness, b.count);
            bins[k] = static_cast<unsigned char>(bin);
            ++in_lane[k % lanes][bin];
        } else {
            bins[k] = no_bin;
        }
    }
    bin_places places;
    places.first[0] = 0;
    for (int bin = 0; bin < bin_count; ++bin) {
        std::size_t next = places.first[bin];
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            places.next[lane][bin] = next;
            next += in_lane[lane][bin];
        }
        places.first[bin + 1] = next;
    }
    const std::size_t *in_bin = places.first;
    if (in_bin[bin_count] == 0) {
        return;
    }

    // One point a bin, in order of brightness, and their lower hull: the
    // noise grows with brightness along a line (photon and read noise), a
    // bin of texture lies above it, and blocks of dark and bright rows
    // mixed lie on the chord between the two.
    point points[bin_count];
    const std::size_t point_count = bin_points(blocks, count, bins, &places, energies, points);
    double high[bin_count];
    for (std::size_t j = 0; j < point_count; ++j) {
        const double deviation = std::sqrt(checker_spread / points[j].pixels);
        high[j] = points[j].variance * (1.0 + bound_deviations * deviation);
    }
    point bounded[bin_count];
    for (std::size_t k = 0; k < point_count; ++k) {
        bounded[k] = points[k];
        bounded[k].variance = bounded_variance(points, high, point_count, k);
    }
    noise_curve curve;
    make_curve(bounded, point_count, &curve);

    // Every block's pixels at its brightness (clipped ones add no noise),
    // summed in registers: through out (which could hold the blocks, for
    // all the compiler knows) or an array chosen block by block, each sum
    // would wait on the last one's store.
    double flat_pixels = 0.0;
    for (std::size_t k = 0; k < point_count; ++k) {
        flat_pixels += points[k].pixels;
    }
    double energy_counted = 0.0;
    double pixels_counted = 0.0;
    double coarse_counted = 0.0;
    double energy_other = 0.0;
    double pixels_other = 0.0;
    double coarse_other = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        const gradient_block &b = blocks[k];
        if (b.count == 0 || b.clipped >= b.count) {
            continue;
        }
        const double variance = variance_at(curve, block_bin(b.brightness, b.count), mean_of(b));
        const double unclipped = static_cast<double>(b.count - b.clipped);
        const double energy = unclipped * (sobel_gain * variance);
        // A bin sums 16 samples: its noise is 16 times one's; a clipped
        // sample adds none (with none clipped, the share is 1 exactly).
        const double unclipped_share =
            b.clipped == 0 ? 1.0 : unclipped / static_cast<double>(b.count);
        const double coarse_energy =
            static_cast<double>(coarse[k].bins) * unclipped_share * (coarse_noise_gain * variance);
        if (counted[k] != 0) {
            energy_counted += energy;
            pixels_counted += unclipped;
            coarse_counted += coarse_energy;
        } else {
            energy_other += energy;
            pixels_other += unclipped;
            coarse_other += coarse_energy;
        }
    }
    *out = gradient_noise{energy_counted, energy_other,   pixels_counted, pixels_other,
                          flat_pixels,    coarse_counted, coarse_other};
}

} // namespace vornelfocus

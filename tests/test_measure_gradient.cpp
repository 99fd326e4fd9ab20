// The gradient measure on simulated captures: it peaks at focus where the
// fixed measure cannot see, and its noise estimate holds on the captures
// that mislead a median of row differences.
#include "support/sample_images.h"

#include "measures/gradient_noise.h"
#include "measures/gradient_sums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using test_support::blurred;
using test_support::noisy;
using test_support::plane;
using test_support::sample_image;
using test_support::textured_scene;

constexpr int width = 480;
constexpr int height = 320;

vornelfocus_capture_report gradient_of(const plane &p, int bits = 16)
{
    const sample_image image(p, bits);
    vornelfocus_capture_report r{};
    r.size = sizeof r;
    const int value =
        vornelfocus_measure_report(VORNELFOCUS_MEASURE_GRADIENT, 70, image.header(), nullptr, &r);
    EXPECT_EQ(value, r.value);
    return r;
}

bool no_detail(const vornelfocus_capture_report &r)
{
    return r.verdict == VORNELFOCUS_VERDICT_FAILED && r.cause == VORNELFOCUS_WARN_NO_DETAIL;
}

// Noise alone, at any brightness (photon and read noise, clipped at 0 in
// the dark), is no detail; its value is near 0, below noise_value.
TEST(GradientNoise, NoiseAloneIsNoDetailAtEveryBrightness)
{
    struct noise_case {
        double level, gain, read;
    };
    const noise_case cases[] = {{0, 2, 60},    {0, 2, 400},    {40, 0.5, 100},  {300, 2, 60},
                                {2000, 2, 20}, {10000, 1, 60}, {40000, 4, 100}, {60000, 8, 200}};
    unsigned seed = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        const vornelfocus_capture_report r =
            gradient_of(noisy(plane(width, height, c.level), c.gain, c.read, seed++));
        EXPECT_TRUE(no_detail(r));
        EXPECT_LT(r.value, r.noise_value);
        EXPECT_GT(r.noise_value, 0);
    }
}

// Very dark: half the samples at 0. The noise clipped at 0 is no detail,
// and the next step raises the exposure.
TEST(GradientNoise, ClippedAtZeroIsDarkNoDetail)
{
    const vornelfocus_capture_report r = gradient_of(noisy(plane(width, height, 0.0), 1, 150, 7));
    EXPECT_TRUE(no_detail(r));
    EXPECT_NE(r.warnings & VORNELFOCUS_WARN_DARK, 0u);
    EXPECT_EQ(r.next_step, VORNELFOCUS_NEXT_RAISE_EXPOSURE);
}

// Black rows and bright rows mixed: the noise is that of the bright rows
// over their share of the pixels (a median of row differences sees the
// black rows' none), and the edges between them stand far above it. With
// bands narrower than a block few blocks are flat, so noise_value also
// stands for the larger error of an estimate resting on them: never below
// the noise's own, at most twice it.
TEST(GradientNoise, BlackAndBrightRowsMixed)
{
    for (const int band : {4, 10, 40}) {
        SCOPED_TRACE("band " + std::to_string(band));
        plane rows(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                rows(x, y) = (y / band) % 2 == 1 ? 20000.0 : 0.0;
            }
        }
        const vornelfocus_capture_report mixed = gradient_of(noisy(rows, 2, 30, 11));
        const vornelfocus_capture_report bright =
            gradient_of(noisy(plane(width, height, 20000.0), 2, 30, 12));
        const vornelfocus_capture_report black =
            gradient_of(noisy(plane(width, height, 0.0), 2, 30, 13));
        const double expected = std::sqrt(0.5 * bright.noise_value * bright.noise_value +
                                          0.5 * black.noise_value * black.noise_value);
        EXPECT_GE(mixed.noise_value, 0.85 * expected);
        EXPECT_LE(mixed.noise_value, 2.0 * expected);
        EXPECT_EQ(mixed.verdict, VORNELFOCUS_VERDICT_CLEAR);
        EXPECT_GT(mixed.value, 20 * mixed.noise_value);
    }
}

// Fine texture at focus: the sharp capture's noise estimate stays that of
// the blurred ones (it does not take the texture for noise), and the value
// peaks there. Without flat fields too, where the least textured patches
// hold less texture than noise.
TEST(GradientNoise, FineTextureAtFocusKeepsTheNoise)
{
    for (const bool fields : {true, false}) {
        SCOPED_TRACE(fields ? "fields" : "texture everywhere");
        const plane scene = textured_scene(width, height, 8000, 6000, 21, fields);
        std::vector<vornelfocus_capture_report> sweep;
        for (const int r : {0, 1, 2, 4}) {
            sweep.push_back(gradient_of(noisy(blurred(scene, r), 2, 60, 30 + r)));
        }
        for (std::size_t k = 1; k < sweep.size(); ++k) {
            EXPECT_NEAR(sweep[0].noise_value, sweep[k].noise_value, 0.15 * sweep[k].noise_value);
            EXPECT_GT(sweep[k - 1].value, sweep[k].value);
            EXPECT_EQ(sweep[k].verdict, VORNELFOCUS_VERDICT_CLEAR);
        }
    }
}

// Photon noise grows with brightness: a smooth ramp from dark to bright
// keeps the value of the ramp without noise, within a few per cent.
TEST(GradientNoise, PhotonNoiseGrowingWithBrightness)
{
    plane ramp(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ramp(x, y) = 130.0 * x;
        }
    }
    const int clean = gradient_of(ramp).value;
    const vornelfocus_capture_report r = gradient_of(noisy(ramp, 1, 10, 41));
    EXPECT_NEAR(r.value, clean, 0.08 * clean);
    EXPECT_GT(r.noise_value, 0);
}

// A focus sweep: sharpest at focus (blur 0), on the captures the fixed
// measure cannot judge: horizontal edges only (the value falls with every
// step of blur), and a dark noisy capture (the value falls with every step
// of blur, and from a blur of 2 on is no detail: the patches' edges stand
// above the noise at a blur of 1 still, the grain only at focus).
TEST(GradientSweep, PeaksAtFocus)
{
    plane edges(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            edges(x, y) = (y / 20) % 2 == 1 ? 12000.0 : 4000.0;
        }
    }
    int previous = 0;
    for (const int r : {0, 1, 2, 4, 8}) {
        const vornelfocus_capture_report rep = gradient_of(noisy(blurred(edges, r), 2, 60, 60 + r));
        EXPECT_EQ(rep.verdict, VORNELFOCUS_VERDICT_CLEAR) << "blur " << r;
        if (r > 0) {
            EXPECT_LT(rep.value, previous) << "blur " << r;
        }
        previous = rep.value;
    }

    plane dark = textured_scene(width, height, 8000, 6000, 51);
    for (double &v : dark.at) {
        v /= 40.0; // a mean of 200 against a read noise of 100
    }
    const vornelfocus_capture_report focus = gradient_of(noisy(dark, 0.5, 100, 70));
    EXPECT_NE(focus.verdict, VORNELFOCUS_VERDICT_FAILED);
    EXPECT_NE(focus.warnings & VORNELFOCUS_WARN_DARK, 0u);
    previous = focus.value;
    for (const int r : {1, 2, 4, 8}) {
        const vornelfocus_capture_report rep =
            gradient_of(noisy(blurred(dark, r), 0.5, 100, 70 + r));
        EXPECT_GT(4 * focus.value, 5 * rep.value) << "blur " << r;
        EXPECT_LT(rep.value, previous) << "blur " << r;
        EXPECT_EQ(no_detail(rep), r >= 2) << "blur " << r;
        previous = rep.value;
    }
}

// Clipped light: the value falls with every step of blur, whether a few
// small spots far above full scale spread their light over a faint scene
// as focus is lost (their rims would outweigh its detail), the scene is
// over-exposed everywhere (the edges of the clipped parts are its detail),
// or a scene at full scale below black rows has some samples clipped by
// their noise (its detail, not the black rows, is what counts).
TEST(GradientSweep, PeaksAtFocusWithClippedLight)
{
    struct clipped_case {
        const char *name;
        double scale;      // of the textured scene
        double spot_level; // of the spots, 0: none
        int black_rows;    // above the scene
    };
    const clipped_case cases[] = {
        {"spots 16 times full scale over a faint scene", 0.25, 16.0 * 65535.0, 0},
        {"spots 64 times full scale over a fainter scene", 0.1, 64.0 * 65535.0, 0},
        {"over-exposed everywhere", 8.0, 0.0, 0},
        {"at full scale below black rows", 65535.0 / 10000.0, 0.0, 128},
    };
    for (const clipped_case &c : cases) {
        SCOPED_TRACE(c.name);
        plane scene = textured_scene(width, height, 8000, 6000, 91);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool spot = y >= 150 && y < 166 && (x + 8) % 64 < 16;
                scene(x, y) = y < c.black_rows             ? 0.0
                              : c.spot_level > 0.0 && spot ? c.spot_level
                                                           : c.scale * scene(x, y);
            }
        }
        int previous = 0;
        for (const int r : {0, 1, 2, 4}) {
            const vornelfocus_capture_report rep =
                gradient_of(noisy(blurred(scene, r), 2, 60, 90 + r));
            if (r == 0) {
                EXPECT_GT(rep.clipped_permille, 0);
                EXPECT_EQ(rep.verdict, VORNELFOCUS_VERDICT_CLEAR);
            } else {
                EXPECT_LT(rep.value, previous) << "blur " << r;
            }
            previous = rep.value;
        }
    }
}

// Only horizontal edges, and faint, slow ones (rows made constant, bands a
// 20 rows apart, a little above the noise of single samples, over
// light falling off down the frame): the value is clear at focus and falls
// with every step of blur, where single samples' noise alone buries the
// detail and the slope, which blur leaves as it is, outweighs it.
TEST(GradientSweep, FaintSlowRowsPeakAtFocus)
{
    plane rows(width, height);
    for (int y = 0; y < height; ++y) {
        const double band = 0.5 - 0.5 * std::cos(2.0 * 3.14159265358979 * y / 20.0);
        for (int x = 0; x < width; ++x) {
            rows(x, y) = 6000.0 + 20.0 * y + 60.0 * band;
        }
    }
    int previous = 0;
    for (const int r : {0, 2, 4, 8}) {
        const vornelfocus_capture_report rep = gradient_of(noisy(blurred(rows, r), 2, 60, 120 + r));
        if (r == 0) {
            EXPECT_EQ(rep.verdict, VORNELFOCUS_VERDICT_CLEAR);
        } else {
            EXPECT_LT(100 * rep.value, 97 * previous) << "blur " << r;
        }
        previous = rep.value;
    }
}

// A capture so dark that its detail is far below the noise: every setting
// is no detail, never a peak to move to.
TEST(GradientSweep, OnlyNoiseInTheDarkIsNoDetail)
{
    plane scene = textured_scene(width, height, 8000, 6000, 71);
    for (double &v : scene.at) {
        v /= 400.0;
    }
    for (const int r : {0, 1, 2, 4, 8}) {
        const vornelfocus_capture_report rep =
            gradient_of(noisy(blurred(scene, r), 0.5, 100, 80 + r));
        EXPECT_TRUE(no_detail(rep)) << "blur " << r;
        EXPECT_EQ(rep.next_step, VORNELFOCUS_NEXT_RAISE_EXPOSURE);
    }
}

// An image from integers only (no rounding of a library function can move
// a sample), so that its value is the same on every target: patches of an
// LCG's grain over steps of brightness, and its noise everywhere, of any
// width.
plane integer_scene(int w, int h, std::uint32_t seed, int level, int spread)
{
    plane p(w, h);
    std::uint32_t state = seed;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            const int patch = ((x / 40) * 5 + (y / 24) * 3) % 7;
            const int grain = static_cast<int>(state >> 20) % (spread + 1);
            const int noise = static_cast<int>(state >> 8) % (spread / 16 + 1);
            p(x, y) = level + patch * spread / 8 + noise + (patch % 3 == 0 ? 0 : grain);
        }
    }
    return p;
}

struct kernel_case {
    const char *name;
    int w, h, bits;
    vornelfocus_region region; // width 0: the whole image
};

const kernel_case kernel_cases[] = {
    {"Width16", 16, 16, 16, {0, 0, 0, 0}},
    {"Width17", 17, 40, 16, {0, 0, 0, 0}},
    {"Width33", 33, 20, 48, {0, 0, 0, 0}},
    {"Width300", 300, 100, 48, {0, 0, 0, 0}},
    {"Width301Region", 301, 90, 8, {3, 5, 290, 77}},
    {"Width1000", 1000, 70, 24, {0, 0, 0, 0}},
    {"Width645Region", 645, 64, 32, {1, 1, 643, 61}},
    {"Grey16Width700", 700, 50, 16, {0, 0, 0, 0}},
    {"Grey8Width700Region", 700, 50, 8, {9, 4, 690, 45}},
};

// Every kernel this processor has gives the record of the portable one.
void expect_every_kernel_as_portable(const sample_image &image, const vornelfocus_region *region)
{
    vornelfocus::force_gradient_kernel(vornelfocus::gradient_kernel::portable);
    vornelfocus_capture_report expected{};
    expected.size = sizeof expected;
    vornelfocus_measure_report(VORNELFOCUS_MEASURE_GRADIENT, 70, image.header(), region, &expected);
    for (const auto kernel :
         {vornelfocus::gradient_kernel::sse2, vornelfocus::gradient_kernel::avx2,
          vornelfocus::gradient_kernel::avx512, vornelfocus::gradient_kernel::neon}) {
        if (!vornelfocus::gradient_kernel_available(kernel)) {
            continue;
        }
        vornelfocus::force_gradient_kernel(kernel);
        vornelfocus_capture_report got{};
        got.size = sizeof got;
        vornelfocus_measure_report(VORNELFOCUS_MEASURE_GRADIENT, 70, image.header(), region, &got);
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
            << "kernel " << static_cast<int>(kernel);
    }
    vornelfocus::force_gradient_kernel(vornelfocus::gradient_kernel::automatic);
}

TEST(GradientKernels, GiveThePortableSums)
{
    for (const auto &c : kernel_cases) {
        SCOPED_TRACE(c.name);
        const int top = c.bits == 8 || c.bits == 24 || c.bits == 32 ? 255 : 65535;
        const sample_image image(integer_scene(c.w, c.h, 99, top / 8, top / 4), c.bits);
        expect_every_kernel_as_portable(image, c.region.width > 0 ? &c.region : nullptr);
    }
}

// The largest responses and clipped samples: a checkerboard of 0 and the
// top (the largest checkerboard response, 8 x the top), next to steps
// from 0 to the top across and down (the largest Sobel responses, 4 x the
// top) and random samples at either end; pixels at an odd address, rows
// read in place and copied, and regions that start anywhere and end in a
// short block.
TEST(GradientKernels, GiveThePortableSumsAtTheExtremes)
{
    struct harsh_case {
        const char *name;
        int w, h, bits;
        std::size_t pixel_offset;
        vornelfocus_region region; // width 0: the whole image
    };
    const harsh_case cases[] = {
        {"Grey16", 530, 70, 16, 40, {0, 0, 0, 0}},
        {"Grey16OddAddress", 530, 70, 16, 41, {0, 0, 0, 0}},
        {"Grey16Region", 530, 70, 16, 40, {7, 3, 500, 60}},
        {"Grey8", 530, 70, 8, 40, {0, 0, 0, 0}},
        {"Grey8Region", 530, 70, 8, 41, {5, 2, 517, 66}},
        {"Grey16Rows1024BytesApart", 512, 40, 16, 40, {0, 0, 0, 0}},
        {"Grey8Rows1024BytesApart", 1024, 40, 8, 40, {3, 0, 1000, 40}},
        {"Rgb48", 300, 40, 48, 40, {0, 0, 0, 0}},
        {"Rgb24", 530, 40, 24, 40, {1, 1, 520, 37}},
        {"Rgb32", 530, 40, 32, 40, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const double top = c.bits == 8 || c.bits == 24 || c.bits == 32 ? 255 : 65535;
        plane p(c.w, c.h);
        std::uint32_t state = 7;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                state = state * 1664525u + 1013904223u;
                const int part = (x / 48 + y / 20) % 4;
                const bool high = part == 0   ? (x + y) % 2 == 0
                                  : part == 1 ? x % 32 < 16
                                  : part == 2 ? y % 8 < 4
                                              : (state >> 31) != 0;
                p(x, y) = high ? top : 0.0;
            }
        }
        const sample_image image(p, c.bits, c.pixel_offset);
        expect_every_kernel_as_portable(image, c.region.width > 0 ? &c.region : nullptr);
    }
}

// The same integers on every target: values and noise values pinned from
// images built of integers alone.
TEST(GradientKernels, SameIntegersOnEveryTarget)
{
    struct pinned {
        const char *name;
        int value;
        int noise_value;
    };
    const pinned expected[] = {
        {"Width16", 0, 3516},
        {"Width17", 43669, 2436},
        {"Width33", 1153, 2660},
        {"Width300", 92941, 1542},
        {"Width301Region", 92080, 11018},
        {"Width1000", 120158, 7709},
        {"Width645Region", 90915, 8830},
        {"Grey16Width700", 80808, 1582},
        {"Grey8Width700Region", 97321, 9497},
    };
    for (std::size_t k = 0; k < sizeof kernel_cases / sizeof kernel_cases[0]; ++k) {
        const auto &c = kernel_cases[k];
        const int top = c.bits == 8 || c.bits == 24 || c.bits == 32 ? 255 : 65535;
        const sample_image image(integer_scene(c.w, c.h, 99, top / 8, top / 4), c.bits);
        const vornelfocus_region *region = c.region.width > 0 ? &c.region : nullptr;
        vornelfocus_capture_report r{};
        r.size = sizeof r;
        vornelfocus_measure_report(VORNELFOCUS_MEASURE_GRADIENT, 70, image.header(), region, &r);
        EXPECT_EQ(r.value, expected[k].value) << c.name;
        EXPECT_EQ(r.noise_value, expected[k].noise_value) << c.name;
    }
}

// The noise estimate as plainly computed: each block's mean divided out
// wherever it is needed, its bin by the root, the quietest by rank keys of
// energy and place, the variance at a brightness by a walk along the
// points. The library's estimate must give the same doubles.
namespace plain {

using vornelfocus::coarse_block;
using vornelfocus::gradient_block;
using vornelfocus::gradient_noise;

int bin_of(double mean)
{
    const int bin = static_cast<int>(std::sqrt(mean)) / 8;
    return bin < 32 ? bin : 31;
}

struct estimate {
    double energy, variance, mean, pixels;
};
struct point {
    double mean, variance, pixels;
};
struct rank_key {
    double energy;
    std::size_t place;
};
bool operator<(const rank_key &a, const rank_key &b)
{
    return a.energy < b.energy || (a.energy == b.energy && a.place < b.place);
}

point bin_point(const estimate *e, std::size_t members)
{
    const std::size_t taken = std::max<std::size_t>(1, members / 16);
    std::vector<rank_key> keys;
    for (std::size_t k = 0; k < members; ++k) {
        keys.push_back(rank_key{e[k].energy, k});
    }
    std::nth_element(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(taken - 1),
                     keys.end());
    const rank_key last = keys[taken - 1];
    double pixels = 0.0;
    double variance = 0.0;
    for (std::size_t k = 0; k < members; ++k) {
        if (!(last < rank_key{e[k].energy, k})) {
            pixels += e[k].pixels;
            variance += e[k].variance * e[k].pixels;
        }
    }
    const double limit = 1.5 * 24.0 * (variance / pixels);
    pixels = 0.0;
    variance = 0.0;
    double mean = 0.0;
    for (std::size_t k = 0; k < members; ++k) {
        if (!(last < rank_key{e[k].energy, k}) || e[k].energy <= limit) {
            pixels += e[k].pixels;
            variance += e[k].variance * e[k].pixels;
            mean += e[k].mean * e[k].pixels;
        }
    }
    return point{mean / pixels, variance / pixels, pixels};
}

double bounded_variance(const std::vector<point> &points, std::size_t k)
{
    std::vector<double> high;
    for (const point &p : points) {
        high.push_back(p.variance * (1.0 + 3.0 * std::sqrt(7.56 / p.pixels)));
    }
    double least = points[k].variance;
    for (std::size_t j = k + 1; j < points.size(); ++j) {
        least = std::min(least, high[j]);
        for (std::size_t i = 0; i < k; ++i) {
            const double share =
                (points[k].mean - points[i].mean) / (points[j].mean - points[i].mean);
            least = std::min(least, high[i] + share * (high[j] - high[i]));
        }
    }
    return least;
}

double variance_at(const std::vector<point> &points, double mean)
{
    if (mean <= points[0].mean) {
        return points[0].variance;
    }
    for (std::size_t k = 1; k < points.size(); ++k) {
        if (mean <= points[k].mean) {
            const double span = points[k].mean - points[k - 1].mean;
            const double share = span > 0.0 ? (mean - points[k - 1].mean) / span : 1.0;
            return points[k - 1].variance + share * (points[k].variance - points[k - 1].variance);
        }
    }
    return points.back().variance;
}

gradient_noise estimate_noise(const std::vector<gradient_block> &blocks,
                              const std::vector<coarse_block> &coarse,
                              const std::vector<unsigned char> &counted)
{
    gradient_noise out{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    std::vector<std::vector<estimate>> by_bin(32);
    for (const gradient_block &b : blocks) {
        if (b.count >= 64 && b.clipped == 0) {
            const double pixels = static_cast<double>(b.count);
            const double mean = static_cast<double>(b.brightness) / pixels;
            by_bin[static_cast<std::size_t>(bin_of(mean))].push_back(
                estimate{static_cast<double>(b.energy) / pixels,
                         static_cast<double>(b.checker_energy) / (36.0 * pixels), mean, pixels});
        }
    }
    std::vector<point> points;
    for (const auto &bin : by_bin) {
        if (!bin.empty()) {
            points.push_back(bin_point(bin.data(), bin.size()));
        }
    }
    if (points.empty()) {
        return out;
    }
    std::vector<point> bounded = points;
    for (std::size_t k = 0; k < points.size(); ++k) {
        bounded[k].variance = bounded_variance(points, k);
    }
    for (const point &p : points) {
        out.flat_pixels += p.pixels;
    }
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const gradient_block &b = blocks[k];
        if (b.count == 0 || b.clipped >= b.count) {
            continue;
        }
        const double mean = static_cast<double>(b.brightness) / static_cast<double>(b.count);
        const double unclipped = static_cast<double>(b.count - b.clipped);
        const double variance = variance_at(bounded, mean);
        const double energy = unclipped * (24.0 * variance);
        const double coarse_energy = static_cast<double>(coarse[k].bins) *
                                     (unclipped / static_cast<double>(b.count)) *
                                     (vornelfocus::coarse_noise_gain * variance);
        if (counted[k] != 0) {
            out.energy += energy;
            out.pixels += unclipped;
            out.coarse_energy += coarse_energy;
        } else {
            out.other_energy += energy;
            out.other_pixels += unclipped;
            out.coarse_other_energy += coarse_energy;
        }
    }
    return out;
}

} // namespace plain

// The bin of a mean without its root: at, just below and just above every
// square (the edges of the bins are at the squares of multiples of 8, and
// the root of the double just below some of them rounds up), and beyond
// full scale.
TEST(GradientNoise, BrightnessBinAsTheRootGivesIt)
{
    std::vector<double> means = {0.0, 1e-300, 0.5, 65535.0, 65536.0, 70000.0, 1e12};
    for (int k = 1; k <= 260; ++k) {
        const double square = static_cast<double>(k * k);
        double below = square;
        for (int step = 0; step < 4; ++step) {
            below = std::nextafter(below, 0.0);
            means.push_back(below);
        }
        means.push_back(square);
        means.push_back(std::nextafter(square, 1e300));
    }
    for (const double mean : means) {
        EXPECT_EQ(vornelfocus::gradient_brightness_bin(mean), plain::bin_of(mean))
            << std::hexfloat << mean;
    }
    // A block's bin from its sums: around the sums whose mean is a bin's
    // edge, for whole blocks and short ones, and at full scale.
    for (const std::uint32_t pixels : {256u, 255u, 224u, 70u, 64u, 14u, 1u}) {
        for (std::uint64_t root = 0; root <= 264; root += 8) {
            const std::uint64_t edge = root * root * pixels;
            for (const std::uint64_t brightness :
                 {edge, edge + 1, edge > 0 ? edge - 1 : 0, edge > 1 ? edge - 2 : 0,
                  std::uint64_t{65535} * pixels}) {
                EXPECT_EQ(vornelfocus::gradient_block_bin(brightness, pixels),
                          plain::bin_of(static_cast<double>(brightness) / pixels))
                    << brightness << " / " << pixels;
            }
        }
    }
}

// Blocks made to order: count of them, their pixels, means at the edges of
// the bins or anywhere, energies tied or spread, some clipped.
struct block_fixture {
    const char *name;
    std::size_t count;
    std::vector<std::uint32_t> pixels; // drawn from in turn
    int mean_kind;     // 0: anywhere, 1: at or just below a bin's edge, 2: one value
    int energy_kind;   // 0: spread, 1: few values (ties)
    int clipped_every; // 0: none clipped
};

struct block_set {
    std::vector<vornelfocus::gradient_block> blocks;
    std::vector<vornelfocus::coarse_block> coarse;
    std::vector<unsigned char> counted;
};

block_set blocks_of(const block_fixture &f)
{
    block_set set;
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (std::size_t k = 0; k < f.count; ++k) {
        const std::uint32_t pixels = f.pixels[k % f.pixels.size()];
        std::uint64_t brightness = 0;
        if (f.mean_kind == 0) {
            brightness = std::uint64_t{next() % 65536} * pixels;
            brightness += pixels > 0 ? next() % pixels : 0;
        } else if (f.mean_kind == 1) {
            const std::uint64_t root = 8 * (next() % 33);
            const std::uint64_t edge = root * root * pixels;
            brightness = edge - (edge > 0 && next() % 2 == 0 ? 1 : 0);
        } else {
            brightness = std::uint64_t{3000} * pixels;
        }
        // Ties: a few energies, each far above what the noise of the
        // quietest gives, so that which of the tied blocks are taken shows.
        std::uint64_t energy = f.energy_kind == 0 ? std::uint64_t{next()} * 64
                                                  : std::uint64_t{7 + next() % 3} * 100000;
        // Every 32nd block of none: a sample at even steps sees those only.
        energy = f.energy_kind == 2 ? (k % 32 == 0 ? 0 : std::uint64_t{next()} * 64) : energy;
        const std::uint64_t checker =
            f.energy_kind == 0 ? std::uint64_t{next()} * 16 + energy : std::uint64_t{next() % 4096};
        const std::uint32_t clipped =
            f.clipped_every > 0 && k % static_cast<std::size_t>(f.clipped_every) == 0
                ? std::min<std::uint32_t>(pixels, 1 + next() % 40)
                : 0;
        using block = vornelfocus::gradient_block;
        set.blocks.push_back(block{energy, checker,
                                   static_cast<decltype(block::brightness)>(brightness),
                                   static_cast<decltype(block::count)>(pixels),
                                   static_cast<decltype(block::clipped)>(clipped)});
        set.coarse.push_back(vornelfocus::coarse_block{energy / 4, pixels / 16});
        set.counted.push_back(static_cast<unsigned char>(next() % 5 != 0 ? 1 : 0));
    }
    return set;
}

TEST(GradientNoise, EstimateAsPlainlyComputed)
{
    const block_fixture fixtures[] = {
        {"Empty", 0, {256}, 0, 0, 0},
        {"OneBlock", 1, {256}, 0, 0, 0},
        {"EveryBlockClipped", 300, {256, 200}, 0, 0, 1},
        {"EveryBlockBelow64Pixels", 300, {63, 14, 1}, 0, 0, 0},
        {"NoPixels", 40, {0}, 0, 0, 0},
        {"OneBinTiedEnergies", 2000, {256}, 2, 1, 0},
        {"EveryBinAtItsEdges", 5000, {256, 256, 256, 240, 64}, 1, 0, 7},
        {"EveryBinAtItsEdgesTied", 5000, {256, 224}, 1, 1, 0},
        {"AnyMeanShortBlocks", 4000, {256, 256, 256, 112, 70, 30}, 0, 0, 11},
        {"FewerThanSixteenABin", 40, {256, 96}, 0, 1, 0},
        {"ManyTies", 20000, {256}, 0, 1, 3},
        {"OneBinQuietAtEvenSteps", 8192, {256}, 2, 2, 0},
        {"OneBinManyBlocks", 30000, {256}, 2, 0, 0},
    };
    for (const auto &f : fixtures) {
        SCOPED_TRACE(f.name);
        const block_set set = blocks_of(f);
        const vornelfocus::gradient_noise expected =
            plain::estimate_noise(set.blocks, set.coarse, set.counted);
        std::vector<double> scratch(
            static_cast<std::size_t>(vornelfocus::gradient_noise_scratch_bytes(f.count)) / 8 + 1);
        vornelfocus::gradient_noise got{};
        vornelfocus::estimate_gradient_noise(set.blocks.data(), set.coarse.data(),
                                             set.counted.data(), f.count, scratch.data(), &got);
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
            << got.energy << " " << expected.energy << " / " << got.flat_pixels << " "
            << expected.flat_pixels;
    }
}

} // namespace

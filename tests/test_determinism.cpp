// The same integers, and the same doubles to the last bit, on every target.
//
// Each test runs one computation over many generated inputs and folds every
// result (integers, and the bit patterns of the band scoring's doubles) into
// one 64-bit digest, compared with the digest this suite recorded. Every
// leg (x86-64, i386, Windows, aarch64) runs the same suite, so a target that
// rounds differently anywhere, a fused multiply-add or an x87 intermediate,
// changes a digest and fails here, even where no worked example notices.
// When a change to the library changes results on purpose, the digests are
// recorded anew from the native build (the failure message prints them).
#include "support/images.h"
#include "support/sweep_simulator.h"

#include "scan/band_scoring.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using test_support::image48;

// FNV-1a over 64-bit words.
struct digest {
    std::uint64_t value = 14695981039346656037ull;
    void add(std::uint64_t word)
    {
        for (int i = 0; i < 8; ++i) {
            value ^= (word >> (8 * i)) & 0xFF;
            value *= 1099511628211ull;
        }
    }
    void add_int(int v) { add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    void add_double(double d)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        add(bits);
    }
};

// xorshift64*: the same sequence on every target.
struct generator {
    std::uint64_t state;
    std::uint32_t next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<std::uint32_t>((state * 2685821657736338717ull) >> 32);
    }
    std::uint32_t below(std::uint32_t n) { return next() % n; }
};

void add_scores(digest &d, const vornelfocus::band_scores &s)
{
    for (int k = 0; k < vornelfocus::band_count; ++k) {
        d.add_int(s.start_line[k]);
        d.add_double(s.brightness[k]);
        d.add_double(s.sharpness[k]);
        d.add_double(s.measured_weight[k]);
        d.add_double(s.final_weight[k]);
    }
    d.add_double(s.sharpness_threshold);
    d.add_int(s.chosen_band);
}

#define EXPECT_DIGEST(d, expected)                                                                 \
    EXPECT_EQ((d).value, expected##ull) << "digest now 0x" << std::hex << (d).value

// Every start line of every height from 192 to 3,000: the header alone, no
// pixels (width 0), so only the placement of the bands is scored.
TEST(Determinism, StartLinesOfEveryHeight)
{
    digest d;
    for (int height = 192; height <= 3000; ++height) {
        const image48 image(0, height);
        vornelfocus::band_scores s{};
        d.add_int(vornelfocus::score_bands(image.data(), &s));
        for (int k = 0; k < vornelfocus::band_count; ++k) {
            d.add_int(s.start_line[k]);
        }
    }
    EXPECT_DIGEST(d, 0x331a7d7ff45017fb);
}

// Band scoring of textured images of many sizes and contrasts: brightness,
// sharpness, threshold, weights after smoothing and window, and the choice.
TEST(Determinism, BandScoringOfGeneratedImages)
{
    digest d;
    generator g{0x9E3779B97F4A7C15ull};
    for (int round = 0; round < 60; ++round) {
        const int width = 1 + static_cast<int>(g.below(400));
        const int height = 192 + static_cast<int>(g.below(600));
        const std::uint32_t level = g.below(65536);
        const std::uint32_t contrast = 1 + g.below(20000);
        image48 image(width, height);
        for (int y = 0; y < height; ++y) {
            const std::uint32_t line_contrast = g.below(4) == 0 ? contrast : contrast / 16 + 1;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t v = level + g.below(line_contrast);
                image.set_green(x, y, static_cast<std::uint16_t>(v > 65535 ? 65535 : v));
            }
        }
        vornelfocus::band_scores s{};
        d.add_int(vornelfocus::score_bands(image.data(), &s));
        add_scores(d, s);
        d.add_int(f_set_pos_cal(image.header()));
    }
    EXPECT_DIGEST(d, 0x817404caae3fc7ab);
}

// cal_fpal over every number of rows from 1 to 100 (each its own reciprocal)
// and both spans, on images of random greens.
TEST(Determinism, FocusValueOfGeneratedImages)
{
    digest d;
    generator g{0xD1B54A32D192ED03ull};
    for (int rows = 1; rows <= 120; ++rows) {
        const int width = 256 + static_cast<int>(g.below(700));
        const std::uint32_t top = 1 + g.below(65535);
        image48 image(width, rows);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < width; ++x) {
                image.set_green(x, y, static_cast<std::uint16_t>(g.below(top + 1)));
            }
        }
        d.add_int(cal_fpal(70, image.header()));
        d.add_int(cal_fpal(71, image.header()));
    }
    EXPECT_DIGEST(d, 0xc89295fc05d4d543);
}

// cal_f_peak on random samples: small positions and values, wide ones, and
// ones near the ends of the 32-bit range.
TEST(Determinism, FocusPeakOfGeneratedSamples)
{
    digest d;
    generator g{0x2545F4914F6CDD1Dull};
    for (int round = 0; round < 20000; ++round) {
        int p[5];
        int v[5];
        const int kind = round % 3;
        for (int i = 0; i < 5; ++i) {
            if (kind == 0) {
                p[i] = static_cast<int>(g.below(2001)) - 1000;
                v[i] = static_cast<int>(g.below(20001)) - 10000;
            } else if (kind == 1) {
                p[i] = static_cast<int>(g.next());
                v[i] = static_cast<int>(g.next());
            } else {
                p[i] = static_cast<int>(0x7FFFFF00u + g.below(512));
                v[i] = static_cast<int>(g.below(1000000));
            }
        }
        d.add_int(cal_f_peak(p[0], v[0], p[1], v[1], p[2], v[2], p[3], v[3], p[4], v[4]));
    }
    EXPECT_DIGEST(d, 0xc34b32ae7bec68ea);
}

// Whole scans through f_set_pos: raw lines of random widths and sample
// counts, resampled and scored.
TEST(Determinism, WholeScansOfGeneratedLines)
{
    digest d;
    generator g{0x94D049BB133111EBull};
    for (int scan = 0; scan < 12; ++scan) {
        int calls = 0;
        do {
            const int width = 1 + static_cast<int>(g.below(3000));
            const int samples = g.below(2) == 0 ? 3 : 4;
            const int lines = static_cast<int>(g.below(200));
            std::vector<unsigned short> buffer(static_cast<std::size_t>(width) * samples *
                                               static_cast<std::size_t>(lines > 0 ? lines : 1));
            const std::uint32_t contrast = 1 + g.below(30000);
            const std::uint32_t level = g.below(30000);
            for (auto &sample : buffer) {
                sample = static_cast<unsigned short>(level + g.below(contrast));
            }
            const int finish = ++calls == 6 ? 1 : 0;
            d.add_int(f_set_pos(finish, buffer.data(), samples, width, lines));
        } while (calls < 6);
    }
    EXPECT_DIGEST(d, 0x62c423d52238df6d);
}

// Every field of cal_fpal_report's record (the noise estimate's doubles
// reach it through noise_value) over rows 1 to 120, both spans, and noise
// from none to wide, on images with and without a pattern.
TEST(Determinism, CaptureReportsOfGeneratedImages)
{
    digest d;
    generator g{0xA0761D6478BD642Full};
    for (int rows = 1; rows <= 120; ++rows) {
        const int width = 256 + static_cast<int>(g.below(2000));
        const std::uint32_t level = g.below(60000);
        const std::uint32_t noise = 1 + g.below(rows % 3 == 0 ? 5000 : 60);
        const std::uint32_t period = 2 + g.below(40);
        image48 image(width, rows);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t pattern =
                    rows % 2 == 0 && static_cast<std::uint32_t>(x) % period == 0 ? 3000 : 0;
                const std::uint32_t v = level + pattern + g.below(noise);
                image.set_green(x, y, static_cast<std::uint16_t>(v > 65535 ? 65535 : v));
            }
        }
        for (int span_level : {70, 71}) {
            vornelfocus_capture_report r{};
            r.size = sizeof r;
            d.add_int(cal_fpal_report(span_level, image.header(), &r));
            const int fields[] = {r.value,        r.width,
                                  r.height,       r.rows_measured,
                                  r.first_column, r.last_column,
                                  r.mean_green,   r.clipped_permille,
                                  r.noise_value,  static_cast<int>(r.warnings),
                                  r.verdict,      static_cast<int>(r.cause),
                                  r.next_step};
            for (const int field : fields) {
                d.add_int(field);
            }
        }
    }
    EXPECT_DIGEST(d, 0x05c46524fec7e71f);
}

// Every field of cal_f_peak_report's record over sweeps of 1 to 12 samples.
TEST(Determinism, SweepReportsOfGeneratedSweeps)
{
    digest d;
    generator g{0xE7037ED1A0B428DBull};
    for (int round = 0; round < 5000; ++round) {
        const int count = 1 + static_cast<int>(g.below(12));
        int settings[12];
        int values[12];
        for (int i = 0; i < count; ++i) {
            settings[i] = round % 2 == 0 ? static_cast<int>(g.below(2001)) - 1000
                                         : static_cast<int>(g.next());
            values[i] = static_cast<int>(g.below(20001)) - 10005;
        }
        vornelfocus_sweep_report r{};
        r.size = sizeof r;
        d.add_int(cal_f_peak_report(count, settings, values, nullptr, &r));
        const int fields[] = {r.best_setting,
                              r.has_peak,
                              r.used_count,
                              r.used[0],
                              r.used[1],
                              r.used[2],
                              r.used[3],
                              r.used[4],
                              r.verdict,
                              static_cast<int>(r.cause),
                              r.next_step,
                              r.next_from,
                              r.next_to,
                              r.confidence_permille,
                              static_cast<int>(r.warnings),
                              r.peak_index,
                              r.highest_value,
                              r.lowest_value,
                              r.ratio_permille};
        for (const int field : fields) {
            d.add_int(field);
        }
    }
    EXPECT_DIGEST(d, 0xd091d3135b0fd2fe);
}

// Whole autofocus runs over simulated sweeps, both measures, in and beyond
// the first range, dark, clipped, noisy, with the detail below the first
// rows: every field of every step.
TEST(Determinism, AutofocusRunsOfSimulatedSweeps)
{
    digest d;
    generator g{0x5DEECE66Dull};
    for (int round = 0; round < 48; ++round) {
        test_support::sweep_simulator sim;
        sim.focus = 400 + static_cast<int>(g.below(1800));
        sim.blur = 80 + g.below(200);
        sim.height = round % 3 == 0 ? 256 : 100;
        sim.flat_rows = round % 6 == 0 ? 150 : 0;
        sim.noise = static_cast<double>(g.below(400));
        sim.seed = g.next();
        switch (round % 4) {
        case 1:
            sim.level = 150;
            sim.contrast = 10 + g.below(60);
            break;
        case 2:
            sim.level = 200000;
            sim.contrast = 80000;
            break;
        default:
            break;
        }
        vornelfocus_autofocus_plan plan = test_support::plan_of(1000, 1400, 0, 2500);
        plan.measure = round % 2 == 0 ? VORNELFOCUS_MEASURE_FIXED : VORNELFOCUS_MEASURE_GRADIENT;
        plan.budget = round % 5 == 0 ? 8 : 0;
        const test_support::run_trace t = test_support::run_over(plan, sim);
        d.add_int(t.begun);
        for (const vornelfocus_autofocus_step &s : t.steps) {
            const int fields[] = {s.action,
                                  s.setting,
                                  s.exposure_permille,
                                  s.captures,
                                  s.budget,
                                  s.phase,
                                  s.ending,
                                  s.verdict,
                                  static_cast<int>(s.cause),
                                  s.next_step,
                                  s.next_from,
                                  s.next_to,
                                  s.best_setting,
                                  s.confidence_permille,
                                  static_cast<int>(s.warnings),
                                  s.region.left,
                                  s.region.top,
                                  s.region.width,
                                  s.region.height};
            for (const int field : fields) {
                d.add_int(field);
            }
        }
    }
    EXPECT_DIGEST(d, 0xa449075074b05e4a);
}

} // namespace

// cal_fpal_report: cal_fpal's value, the capture's figures, its warnings and
// its verdict.
#include "support/focus_value_cases.h"
#include "support/images.h"
#include "support/report_records.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace {

using test_support::alternate;
using test_support::image48;
using test_support::make_image;

vornelfocus_capture_report report_of(int span_level, const image48 &image, int *result = nullptr)
{
    vornelfocus_capture_report r{};
    r.size = sizeof r;
    const int value = cal_fpal_report(span_level, image.header(), &r);
    if (result != nullptr) {
        *result = value;
    }
    return r;
}

class CaptureReportValue : public ::testing::TestWithParam<test_support::value_case> {};

// The report answers cal_fpal's value on every image of cal_fpal's tests.
TEST_P(CaptureReportValue, IsTheExportsValue)
{
    const auto &c = GetParam();
    const image48 image = make_image(c.width, c.height, c.green);
    int result = 0;
    const vornelfocus_capture_report r = report_of(c.span_level, image, &result);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(r.value, c.expected);
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
    EXPECT_EQ(cal_fpal_report(c.span_level, image.header(), nullptr), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Images, CaptureReportValue,
                         ::testing::ValuesIn(test_support::focus_value_cases()),
                         [](const auto &tc) { return tc.param.name; });

TEST(CaptureReport, NullImageIsTooNarrowAndNullReportFillsNothing)
{
    vornelfocus_capture_report r{};
    r.size = sizeof r;
    EXPECT_EQ(cal_fpal_report(70, nullptr, &r), VORNELFOCUS_TOO_SMALL);
    EXPECT_EQ(r.verdict, VORNELFOCUS_VERDICT_FAILED);
    EXPECT_EQ(r.cause, VORNELFOCUS_WARN_TOO_NARROW);
    EXPECT_EQ(cal_fpal_report(70, nullptr, nullptr), VORNELFOCUS_TOO_SMALL);
}

// The figures over the rows measured and the columns that enter the value:
// at 1000 pixels, columns 99 ... 899 (span 70) or 332 ... 666 (span 71).
TEST(CaptureReport, FiguresOverTheMeasuredRowsAndColumns)
{
    struct figures_case {
        int span_level;
        int height;
        int first;
        int last;
        int rows;
    };
    for (const figures_case &c :
         {figures_case{70, 150, 99, 899, 100}, figures_case{71, 150, 332, 666, 100},
          figures_case{0, 7, 99, 899, 7}}) {
        // Green 3000 inside the span's columns, 65535 beyond them and in
        // the rows below the hundredth: only the measured ones count.
        const image48 image = make_image(1000, c.height, [&](int x, int y) {
            return static_cast<std::uint16_t>(x >= c.first && x <= c.last && y < 100 ? 3000
                                                                                     : 65535);
        });
        const vornelfocus_capture_report r = report_of(c.span_level, image);
        EXPECT_EQ(r.rows_measured, c.rows);
        EXPECT_EQ(r.first_column, c.first);
        EXPECT_EQ(r.last_column, c.last);
        EXPECT_EQ(r.mean_green, 3000);
        EXPECT_EQ(r.clipped_permille, 0);
    }
}

// A noise of sigma, rounded to whole samples around level(x, y), in every
// green sample; pixels drawn in a fixed order from a fixed seed.
image48 noise_image(int width, int height, const std::function<double(int, int)> &level,
                    double sigma, unsigned seed)
{
    std::mt19937 generator(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    image48 image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double g = std::round(level(x, y) + noise(generator));
            image.set_green(x, y, static_cast<std::uint16_t>(g < 0 ? 0 : (g > 65535 ? 65535 : g)));
        }
    }
    return image;
}

image48 noise_image(int width, int height, double level, double sigma, unsigned seed)
{
    return noise_image(
        width, height, [level](int, int) { return level; }, sigma, seed);
}

// On pure noise the value is what the noise gives, and noise_value says so
// within 15 %, over the noise levels, widths and row counts a capture has.
TEST(CaptureReportNoise, NoiseValueIsWhatPureNoiseGives)
{
    struct noise_case {
        double sigma;
        int width;
        int height;
        int span_level;
    };
    for (const noise_case &c : {noise_case{3.0, 1000, 100, 70}, noise_case{20.0, 1000, 100, 70},
                                noise_case{300.0, 2000, 100, 71}, noise_case{40.0, 5504, 100, 70},
                                noise_case{40.0, 600, 30, 70}, noise_case{1000.0, 800, 100, 70}}) {
        const image48 image = noise_image(c.width, c.height, 20000.0, c.sigma, 7);
        const vornelfocus_capture_report r = report_of(c.span_level, image);
        SCOPED_TRACE("sigma " + std::to_string(c.sigma) + ", " + std::to_string(c.width) + " x " +
                     std::to_string(c.height));
        ASSERT_GT(r.value, 0);
        EXPECT_NEAR(r.noise_value, r.value, 0.15 * r.value);
        EXPECT_NE(r.warnings & VORNELFOCUS_WARN_NO_DETAIL, 0u);
    }
}

// Edges between rows barely move the estimate: the median of the row
// differences passes over them.
TEST(CaptureReportNoise, HorizontalEdgesDoNotCountAsNoise)
{
    const image48 plain = noise_image(1000, 100, 20000.0, 30.0, 11);
    // A bright line and a step: three row differences of 99 large in every
    // column.
    const image48 edged = noise_image(
        1000, 100, [](int, int y) { return y == 20 ? 60000.0 : (y >= 60 ? 50000.0 : 20000.0); },
        30.0, 11);
    const int plain_noise = report_of(70, plain).noise_value;
    EXPECT_NEAR(report_of(70, edged).noise_value, plain_noise, 0.1 * plain_noise);
}

// The figure a flat noisy top gives: the value stands well above what the
// measured rows' own noise gives only when they hold detail.
TEST(CaptureReportNoise, DetailAboveTheNoiseIsClear)
{
    image48 image = noise_image(1000, 100, 20000.0, 30.0, 5);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 1000; x += 8) {
            image.set_green(x, y, 40000);
        }
    }
    const vornelfocus_capture_report r = report_of(70, image);
    EXPECT_GT(r.value, 10 * r.noise_value);
    EXPECT_EQ(r.verdict, VORNELFOCUS_VERDICT_CLEAR);
}

struct verdict_case {
    std::string name;
    int width;
    int height;
    std::function<std::uint16_t(int, int)> green;
    unsigned int warnings;
    int verdict;
    unsigned int cause;
    int next_step;
};

void PrintTo(const verdict_case &c, std::ostream *os)
{
    *os << c.name;
}

class CaptureVerdict : public ::testing::TestWithParam<verdict_case> {};

TEST_P(CaptureVerdict, WarningsCauseAndNextStep)
{
    const verdict_case &c = GetParam();
    const vornelfocus_capture_report r = report_of(70, make_image(c.width, c.height, c.green));
    EXPECT_EQ(r.warnings, c.warnings);
    EXPECT_EQ(r.verdict, c.verdict);
    EXPECT_EQ(r.cause, c.cause);
    EXPECT_EQ(r.next_step, c.next_step);
}

constexpr unsigned int no_detail = VORNELFOCUS_WARN_NO_DETAIL;
constexpr unsigned int dark = VORNELFOCUS_WARN_DARK;
constexpr unsigned int clipped = VORNELFOCUS_WARN_CLIPPED;
constexpr int failed = VORNELFOCUS_VERDICT_FAILED;
constexpr int doubtful = VORNELFOCUS_VERDICT_DOUBTFUL;
constexpr int clear = VORNELFOCUS_VERDICT_CLEAR;

// Columns of 65535 but every two hundredth, which is 0: 99.5 % clipped.
std::uint16_t mostly_clipped(int x, int)
{
    return x % 200 == 0 ? 0 : 65535;
}

INSTANTIATE_TEST_SUITE_P(
    Captures, CaptureVerdict,
    ::testing::Values(
        verdict_case{"Detail", 256, 100, [](int x, int) { return alternate(x, 1000, 3000); }, 0,
                     clear, 0, VORNELFOCUS_NEXT_NONE},
        // No noise and no detail: value 0 is not above a noise of 0.
        verdict_case{"FlatNoiseFree", 256, 100, [](int, int) { return std::uint16_t{5000}; },
                     no_detail, failed, no_detail, VORNELFOCUS_NEXT_MOVE_REGION},
        verdict_case{"FlatDark", 256, 100, [](int, int) { return std::uint16_t{10}; },
                     no_detail | dark, failed, no_detail, VORNELFOCUS_NEXT_RAISE_EXPOSURE},
        verdict_case{"FlatClipped", 256, 100, [](int, int) { return std::uint16_t{65535}; },
                     no_detail | clipped, failed, no_detail, VORNELFOCUS_NEXT_LOWER_EXPOSURE},
        // Columns 24 ... 230: a mean of 398.1 is dark, 401.9 is not.
        verdict_case{"DarkWithDetail", 256, 100, [](int x, int) { return alternate(x, 0, 800); },
                     dark, doubtful, dark, VORNELFOCUS_NEXT_RAISE_EXPOSURE},
        verdict_case{"JustAboveDark", 256, 100, [](int x, int) { return alternate(x, 800, 0); }, 0,
                     clear, 0, VORNELFOCUS_NEXT_NONE},
        verdict_case{"Clipped", 256, 100, mostly_clipped, clipped, doubtful, clipped,
                     VORNELFOCUS_NEXT_LOWER_EXPOSURE},
        // Clipped and dark at once cannot be; clipped and few rows can.
        verdict_case{"ClippedFewRows", 256, 40, mostly_clipped, clipped | VORNELFOCUS_WARN_FEW_ROWS,
                     doubtful, clipped, VORNELFOCUS_NEXT_LOWER_EXPOSURE},
        verdict_case{"FewRows", 256, 99, [](int x, int) { return alternate(x, 1000, 3000); },
                     VORNELFOCUS_WARN_FEW_ROWS, clear, 0, VORNELFOCUS_NEXT_NONE},
        verdict_case{"NoRows", 256, 0, [](int x, int) { return alternate(x, 1000, 3000); },
                     no_detail | VORNELFOCUS_WARN_FEW_ROWS, failed, no_detail,
                     VORNELFOCUS_NEXT_MOVE_REGION},
        verdict_case{"TooNarrow", 255, 100, [](int x, int) { return alternate(x, 1000, 3000); },
                     VORNELFOCUS_WARN_TOO_NARROW, failed, VORNELFOCUS_WARN_TOO_NARROW,
                     VORNELFOCUS_NEXT_NONE}),
    [](const auto &tc) { return tc.param.name; });

// Exactly at the limit is no detail: the value must stand clearly above
// VORNELFOCUS_LIMIT_NOISE_PERCENT % of noise_value.
TEST(CaptureVerdictLimits, NoDetailUpToTheNoiseLimit)
{
    const image48 image = noise_image(1000, 100, 20000.0, 20.0, 3);
    const vornelfocus_capture_report r = report_of(70, image);
    ASSERT_GT(r.noise_value, 0);
    const bool above = static_cast<long long>(r.value) * 100 >
                       static_cast<long long>(r.noise_value) * VORNELFOCUS_LIMIT_NOISE_PERCENT;
    EXPECT_EQ((r.warnings & VORNELFOCUS_WARN_NO_DETAIL) == 0, above);
}

TEST(CaptureVerdictLimits, RefusedBufferIsFailedWithNoMemory)
{
    const image48 image = make_image(256, 10, [](int x, int) { return alternate(x, 0, 1000); });
    const long long live = vornelfocus::heap_live_blocks();
    vornelfocus::heap_fail_request(0);
    vornelfocus_capture_report r{};
    r.size = sizeof r;
    EXPECT_EQ(cal_fpal_report(70, image.header(), &r), VORNELFOCUS_NO_MEMORY);
    vornelfocus::heap_fail_request(-1);
    EXPECT_EQ(vornelfocus::heap_live_blocks(), live);
    EXPECT_EQ(r.value, VORNELFOCUS_NO_MEMORY);
    EXPECT_EQ(r.warnings, VORNELFOCUS_WARN_NO_MEMORY);
    EXPECT_EQ(r.verdict, VORNELFOCUS_VERDICT_FAILED);
    EXPECT_EQ(r.cause, VORNELFOCUS_WARN_NO_MEMORY);
}

// A host that knows a shorter record (or a longer one) gets the fields that
// fit whole, and nothing beyond.
TEST(CaptureReportSize, FillsOnlyTheFieldsThatFit)
{
    const image48 image = noise_image(300, 20, 1000.0, 10.0, 1);
    constexpr std::size_t full = sizeof(vornelfocus_capture_report);
    constexpr int noise_at = offsetof(vornelfocus_capture_report, noise_value);
    test_support::expect_filled_up_to_the_cut(
        full, {0, 3, 4, 5, 8, noise_at, noise_at + 3, noise_at + 4, int{full} - 1, int{full}, 1000},
        [&](unsigned char *record) {
            EXPECT_EQ(cal_fpal_report(70, image.header(),
                                      reinterpret_cast<vornelfocus_capture_report *>(record)),
                      cal_fpal(70, image.header()));
        },
        [](int size) {
            const std::size_t held = size < 4 ? 0 : static_cast<std::size_t>(size);
            const std::size_t fit = held < full ? held : full;
            return fit - fit % 4;
        });
}

} // namespace

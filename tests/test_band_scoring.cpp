// Choosing the focus line of a 48-bit image: band start lines, measures,
// weights, smoothing, window and selection.
#include "support/images.h"

#include "scan/band_scoring.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using test_support::image48;
using vornelfocus::band_scores;
using vornelfocus::score_bands;

band_scores scores_of(const image48 &image)
{
    band_scores s{};
    EXPECT_GE(score_bands(image.data(), &s), 0);
    return s;
}

struct start_line_case {
    int height;
    std::vector<std::pair<int, int>> band_line; // (band, start line)
};

void PrintTo(const start_line_case &c, std::ostream *os)
{
    *os << c.height;
}

class StartLines : public ::testing::TestWithParam<start_line_case> {};

// Start lines are (k * step) + base with step = H * (1/112): where (k + 16)
// H / 112 is whole, the sum falls just short, and a division by 112 would
// give one line more.
TEST_P(StartLines, AreMultipliedNotDivided)
{
    const start_line_case &c = GetParam();
    image48 image(3, c.height);
    const band_scores s = scores_of(image);
    for (const auto &[band, line] : c.band_line) {
        EXPECT_EQ(s.start_line[band], line) << "band " << band;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Heights, StartLines,
    ::testing::Values(
        start_line_case{192,
                        {{0, 27}, {1, 29}, {39, 94}, {40, 96}, {75, 155}, {78, 161}, {79, 162}}},
        start_line_case{
            768,
            {{0, 109}, {1, 116}, {5, 144}, {39, 377}, {40, 384}, {75, 623}, {78, 644}, {79, 651}}},
        start_line_case{200, {{40, 99}}}, start_line_case{640, {{5, 119}}}),
    [](const auto &tc) { return std::string("H").append(std::to_string(tc.param.height)); });

TEST(BandScoring, TooFewRows)
{
    image48 short_image(256, 191);
    image48 enough(256, 192);
    EXPECT_EQ(f_set_pos_cal(short_image.header()), VORNELFOCUS_TOO_SMALL);
    EXPECT_EQ(f_set_pos_cal(enough.header()), 94);
}

// With nothing to tell the bands apart the window decides, and of the equal
// bands 39 and 40 the lower wins.
TEST(BandScoring, FeaturelessImagesChooseBand39)
{
    struct featureless {
        int width;
        int height;
        std::uint16_t green;
        int expected;
    };
    for (const featureless &c :
         {featureless{256, 192, 0, 94}, featureless{256, 768, 0, 377},
          featureless{256, 768, 5000, 377}, featureless{256, 300, 65535, 147},
          featureless{0, 192, 0, 94}, featureless{-7, 768, 0, 377}}) {
        image48 image(c.width, c.height);
        image.fill_green(c.green);
        EXPECT_EQ(f_set_pos_cal(image.header()), c.expected) << c.width << "x" << c.height;
    }
}

// Only the middle third is measured, each column against the pixel left of
// it: a sharp edge at column 84/85 counts, one at 170/171 does not.
TEST(BandScoring, MiddleThirdWithLeftNeighbour)
{
    image48 image(256, 192);
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) {
            image.set_green(x, y, x <= 84 ? 0 : 1000);
        }
    }
    band_scores s = scores_of(image);
    EXPECT_DOUBLE_EQ(s.sharpness[10], 1000.0 / 86.0);
    EXPECT_DOUBLE_EQ(s.brightness[10], 1000.0);

    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) {
            image.set_green(x, y, x <= 170 ? 1000 : 0);
        }
    }
    s = scores_of(image);
    EXPECT_EQ(s.sharpness[10], 0.0);
}

// Narrow images: width 3 measures pixel 1 against pixel 0; widths 1 and 2
// measure from column 0, whose left neighbour ends the line above.
TEST(BandScoring, NarrowWidthsReachIntoThePreviousLine)
{
    struct narrow {
        int width;
        double sharpness;
        double brightness;
    };
    // Band 0 starts at line 27; odd lines are 50 brighter than even ones.
    for (const narrow &c :
         {narrow{3, 100.0, 350.0}, narrow{2, 75.0, 300.0}, narrow{1, 50.0, 250.0}}) {
        image48 image(c.width, 192);
        for (int y = 0; y < 192; ++y) {
            for (int x = 0; x < c.width; ++x) {
                image.set_green(x, y, static_cast<std::uint16_t>(100 * (x + 2) + (y % 2) * 50));
            }
        }
        const band_scores s = scores_of(image);
        EXPECT_DOUBLE_EQ(s.brightness[0], c.brightness) << c.width;
        EXPECT_DOUBLE_EQ(s.sharpness[0], c.sharpness) << c.width;
    }
}

// A brightness exactly on a bound fails that range. A width of 3 measures
// one column, so the brightness is the sample itself.
TEST(BandScoring, BrightnessBoundsAreOpen)
{
    struct bound {
        std::uint16_t green;
        double weight;
    };
    for (const bound &c : {bound{600, 1.0}, bound{601, 2.0}, bound{3276, 2.0}, bound{3277, 6.0},
                           bound{29999, 6.0}, bound{30000, 2.0}, bound{39999, 2.0},
                           bound{40000, 1.0}, bound{0, 1.0}, bound{65535, 1.0}}) {
        image48 image(3, 192);
        image.fill_green(c.green);
        const band_scores s = scores_of(image);
        EXPECT_EQ(s.brightness[7], static_cast<double>(c.green));
        EXPECT_EQ(s.measured_weight[7], c.weight) << c.green;
    }
}

TEST(BandScoring, SharpnessEqualToThresholdAddsNothing)
{
    image48 image(3, 192);
    for (int y = 0; y < 192; ++y) {
        image.set_green(0, y, 1000);
        image.set_green(1, y, 2000);
    }
    const band_scores s = scores_of(image);
    ASSERT_EQ(s.sharpness[3], 1000.0);
    ASSERT_EQ(s.sharpness[3], s.sharpness_threshold);
    EXPECT_EQ(s.measured_weight[3], 2.0);
}

// Sets the start line of band k, over every column, to an alternating
// pattern of mean brightness 10,000 that is the sharpest in the image.
void make_band_sharp_and_bright(image48 &image, int start_line)
{
    for (int x = 0; x < image.width(); ++x) {
        image.set_green(x, start_line, static_cast<std::uint16_t>(x % 2 == 0 ? 5000 : 15000));
    }
}

TEST(BandScoring, WeightTwoEverywhereAndEightAtBand30)
{
    image48 image(256, 192);
    image.fill_green(1000);                // brightness 1000: weight 2, no detail
    make_band_sharp_and_bright(image, 78); // band 30 starts at line 78
    const band_scores s = scores_of(image);
    ASSERT_EQ(s.measured_weight[30], 8.0);
    ASSERT_EQ(s.measured_weight[29], 2.0);

    const double window30 = 80.0 - 9.5;
    EXPECT_NEAR(s.final_weight[30], 32.0 / 9.0 * window30, 1e-9);
    EXPECT_NEAR(s.final_weight[30], 250.7, 0.05);
    EXPECT_NEAR(s.final_weight[31], 238.3, 0.05);
    EXPECT_NEAR(s.final_weight[27] / (80.0 - 12.5), 20.0 / 9.0, 1e-9);
    EXPECT_NEAR(s.final_weight[28] / (80.0 - 11.5), 8.0 / 3.0, 1e-9);
    EXPECT_NEAR(s.final_weight[29] / (80.0 - 10.5), 10.0 / 3.0, 1e-9);
    EXPECT_EQ(s.final_weight[39], 159.0);
    EXPECT_EQ(s.chosen_band, 30);
    EXPECT_EQ(f_set_pos_cal(image.header()), 78);
}

// A weight of exactly 1 is never smoothed, so a lone peak among ones fades.
TEST(BandScoring, LonePeakAmongOnesFades)
{
    image48 image(256, 192);
    const int band10_line = 44; // (10 + 16) * 192 / 112 = 44.57
    make_band_sharp_and_bright(image, band10_line);
    const band_scores s = scores_of(image);
    ASSERT_EQ(s.measured_weight[10], 8.0);
    EXPECT_EQ(s.final_weight[9], 80.0 - 30.5);
    EXPECT_NEAR(s.final_weight[10] / (80.0 - 29.5), 34.0 / 27.0, 1e-12);
    EXPECT_NEAR(s.final_weight[10], 63.6, 0.05);
    EXPECT_EQ(s.final_weight[39], 79.5);
    EXPECT_EQ(f_set_pos_cal(image.header()), 94);
}

// The window is symmetric about 39.5: bands k and 79 - k tie, and the lower
// one is chosen. Bands 0 and 79 are never chosen.
TEST(BandScoring, TiesGoToTheLowerBandAndEndBandsAreNeverChosen)
{
    image48 image(256, 768);
    const band_scores dark = scores_of(image);
    make_band_sharp_and_bright(image, dark.start_line[35]);
    make_band_sharp_and_bright(image, dark.start_line[44]);
    band_scores s = scores_of(image);
    EXPECT_EQ(s.final_weight[35], s.final_weight[44]);
    EXPECT_EQ(s.chosen_band, 35);

    image48 ends(256, 768);
    make_band_sharp_and_bright(ends, dark.start_line[0]);
    make_band_sharp_and_bright(ends, dark.start_line[79]);
    s = scores_of(ends);
    EXPECT_GE(s.chosen_band, 1);
    EXPECT_LE(s.chosen_band, 78);
}

} // namespace

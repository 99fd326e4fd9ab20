// The verdicts module on its own: which warnings fire at which figures, the
// confidence figure, and which five captures of a sweep go to cal_f_peak.
#include "verdicts.h"

#include "vornelfocus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vftool::warning;

// Reduces warnings to their codes in the order they were pushed. Comparing the result with a
// vector therefore checks order and repeats as well as presence, while the wording of the messages
// stays free to change.
std::vector<std::string> codes(const std::vector<warning> &warnings)
{
    std::vector<std::string> out;
    for (const warning &w : warnings) {
        out.push_back(w.code);
    }
    return out;
}

TEST(JudgeSweep, WarningsByShapeOfTheValues)
{
    // The settings already ascend, so each row of values below reads directly as the shape
    // judge_sweep sees, with the first and last values as the ends.
    const std::vector<int> at = {1000, 1100, 1200, 1300, 1400};
    // The ratio rows sit on the limits: 1099 / 1000 is below 1.1 and flat, while 1100 / 1000
    // equals 1.1 and falls through to weak_peak, because the comparison is strict. The slow climb
    // shows that a rise is summed from the lowest value: 1000 to 1120 is 120, over the 90 allowed,
    // though each step is only 60. In the widest row a fall of 2147483647 + 9998 does not fit a
    // 32-bit int.
    const struct {
        const char *name;
        std::vector<int> values;
        std::vector<std::string> codes;
    } cases[] = {
        {"clear peak", {192, 897, 4011, 2295, 409}, {}},
        {"flat just below 1.1", {1000, 1050, 1099, 1080, 1010}, {"flat"}},
        {"1.1 is not flat", {1000, 1050, 1100, 1080, 1010}, {"weak_peak"}},
        {"1.15 is not weak", {1000, 1100, 1150, 1100, 1010}, {}},
        {"peak at the first setting", {4000, 3000, 2000, 1000, 500}, {"at_end"}},
        {"peak at the last setting", {500, 1000, 2000, 3000, 4000}, {"at_end"}},
        {"tie for the highest", {500, 3000, 1000, 3000, 400}, {"tie", "not_single_peak"}},
        {"two peaks", {500, 3000, 1000, 2000, 400}, {"not_single_peak"}},
        // A fall and a rise again count when each is more than 3 % of the
        // highest value (90 of 3000): smaller wiggles are noise.
        {"wiggle of 90 is noise", {500, 3000, 2910, 2999, 400}, {}},
        {"fall of 100, rise of 95", {500, 3000, 2900, 2995, 400}, {"not_single_peak"}},
        {"rise of 90 after a fall", {3000, 1000, 910, 1000, 400}, {"at_end"}},
        {"rise of 91 after a fall", {3000, 1000, 909, 1000, 400}, {"at_end", "not_single_peak"}},
        {"slow climb after a fall", {3000, 1000, 1060, 1120, 400}, {"at_end", "not_single_peak"}},
        {"the peak command's widest values",
         {0, 2147483647, -9998, 2147483600, 0},
         {"not_single_peak"}},
        {"plateau is one peak", {500, 2000, 3000, 3000, 400}, {"tie"}},
        {"identical", {2944, 2944, 2944, 2944, 2944}, {"flat", "at_end", "at_end", "tie"}},
        {"all zero", {0, 0, 0, 0, 0}, {"all_zero"}},
    };
    for (const auto &c : cases) {
        // The expected codes must stand in the order judge_sweep checks them: ratio, first end,
        // last end, tie, shape. The row's name tells which case failed, since the loop goes on
        // after a failure.
        EXPECT_EQ(codes(vftool::judge_sweep(at, c.values).warnings), c.codes) << c.name;
    }
}

TEST(JudgeSweep, SettingOrderNotArgumentOrder)
{
    // Given out of order: the first setting (1000) holds the highest value.
    const auto v =
        vftool::judge_sweep({1200, 1000, 1100, 1300, 1400}, {2000, 4000, 3000, 1000, 500});
    // An assertion that stops the test, because the next line reads warnings[0].
    ASSERT_EQ(codes(v.warnings), std::vector<std::string>{"at_end"});
    // The message must name 1000, the lowest setting, and not 1200, which merely comes first in
    // the arguments.
    EXPECT_NE(v.warnings[0].message.find("extend the sweep below 1000"), std::string::npos);
    // Unusable samples are left out of every figure.
    const auto u = vftool::judge_sweep({0, 10, 20, 30, 40},
                                       {VORNELFOCUS_NO_PEAK, 100, 900, 200, VORNELFOCUS_NO_PEAK});
    // The samples left are 100, 900 and 200, which rise and fall once with a ratio of 9, so
    // dropping the two unusable ends leaves nothing to warn about.
    EXPECT_TRUE(u.warnings.empty());
    // The ends are now the settings 10 and 30, so the higher end is 200.
    EXPECT_DOUBLE_EQ(u.confidence, 1.0 - 200.0 / 900.0);
    // Fewer than three usable samples: nothing to interpolate between.
    const int none = VORNELFOCUS_NO_PEAK;
    // 100 and 900 would also put the highest value at the last setting, but few_samples returns
    // before the ends are looked at, so it stands alone.
    EXPECT_EQ(
        codes(vftool::judge_sweep({0, 10, 20, 30, 40}, {none, 100, none, 900, none}).warnings),
        std::vector<std::string>{"few_samples"});
    EXPECT_EQ(
        codes(vftool::judge_sweep({0, 10, 20, 30, 40}, {none, none, 900, none, none}).warnings),
        std::vector<std::string>{"few_samples"});
}

TEST(JudgeSweep, ConfidenceIsThePeakAboveTheHigherEnd)
{
    const std::vector<int> at = {0, 1, 2, 3, 4};
    // The higher end is 250, not 100, so the result is 1 - 250 / 1000.
    EXPECT_DOUBLE_EQ(vftool::judge_sweep(at, {100, 500, 1000, 500, 250}).confidence, 0.75);
    EXPECT_DOUBLE_EQ(vftool::judge_sweep(at, {1000, 500, 400, 300, 250}).confidence, 0.0);
    // All zeros return early with the default confidence, so nothing is divided by a highest value
    // of 0.
    EXPECT_DOUBLE_EQ(vftool::judge_sweep(at, {0, 0, 0, 0, 0}).confidence, 0.0);
    EXPECT_DOUBLE_EQ(vftool::judge_sweep(at, {100, 500, 1000, 500, 250}).ratio, 10.0);
}

TEST(ChooseFive, TheHighestAndItsNeighboursInSettingOrder)
{
    // The expected numbers are indexes into the arguments, not settings. The first row has
    // descending settings, so its indexes come back reversed. In the last row the peak has no
    // right-hand neighbours, and the window slides left to start at 2.
    const struct {
        const char *name;
        std::vector<int> at;
        std::vector<int> values;
        std::vector<std::size_t> chosen;
    } cases[] = {
        {"five: all, in setting order", {40, 30, 20, 10, 0}, {1, 2, 3, 4, 5}, {4, 3, 2, 1, 0}},
        {"middle", {0, 1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 9, 4, 3, 2}, {2, 3, 4, 5, 6}},
        {"near the start", {0, 1, 2, 3, 4, 5, 6, 7}, {1, 9, 3, 4, 5, 4, 3, 2}, {0, 1, 2, 3, 4}},
        {"at the end", {0, 1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 9}, {2, 3, 4, 5, 6}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(vftool::choose_five(c.at, c.values), c.chosen) << c.name;
    }
}

TEST(CaptureWarnings, EachFigureAtItsThreshold)
{
    // A baseline that gives no warning: enough rows, a bright mean and the default 3 samples of 16
    // bits. Each case below departs from it in one respect, so one code at most is expected.
    vftool::capture_figures good;
    good.width = 300;
    good.height = 120;
    good.rows_measured = 100;
    good.mean_green = 20000;
    EXPECT_TRUE(vftool::capture_warnings(good, 2944).empty());

    const struct {
        const char *name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(vftool::capture_figures &);
        int value;
        std::vector<std::string> codes;
    } cases[] = {
        {"clipped", [](vftool::capture_figures &f) { f.clipped_share = 0.95; }, 2944, {"clipped"}},
        {"90 % is not clipped",
         [](vftool::capture_figures &f) { f.clipped_share = 0.9; },
         2944,
         {}},
        {"dark", [](vftool::capture_figures &f) { f.mean_green = 49; }, 2944, {"dark"}},
        {"no detail", [](vftool::capture_figures &) {}, 9, {"no_detail"}},
        {"few rows",
         [](vftool::capture_figures &f) {
             // Both fields change together, as measure_capture would set them for a two-row image;
             // few_rows itself is decided by height.
             f.height = 2;
             f.rows_measured = 2;
         },
         2944,
         {"few_rows"}},
        {"four samples", [](vftool::capture_figures &f) { f.file_samples = 4; }, 2944, {"samples"}},
        {"four samples decoded",
         [](vftool::capture_figures &f) {
             f.file_samples = 4;
             f.decoded = true;
         },
         2944,
         {}},
        {"8 bits", [](vftool::capture_figures &f) { f.file_bits = 8; }, 2944, {"bits"}},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case, so one change does not carry over into the next.
        vftool::capture_figures f = good;
        c.change(f);
        EXPECT_EQ(codes(vftool::capture_warnings(f, c.value)), c.codes) << c.name;
    }
}

TEST(MeasureCapture, CountsTheMeasuredRowsAndSpanOnly)
{
    vftool::image48 image = vftool::make_image48(300, 150);
    // Clip every green sample of rows 100 on, and the margins of row 0:
    // none of them is measured.
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 300; ++x) {
            // At span level 0 a width of 300 has a margin of 30, so the measured columns run from
            // 29 to 269 inclusive.
            const bool measured = y < 100 && x >= 29 && x <= 269;
            // One stray sample from outside the region would lift both the clipped share and the
            // mean, so the exact expectations below catch a bound that is too wide.
            image.pixel(x, y)[1] = measured ? 1000 : 65535;
        }
    }
    const vftool::capture_figures f = vftool::measure_capture(image, 0);
    EXPECT_EQ(f.rows_measured, 100);
    EXPECT_DOUBLE_EQ(f.clipped_share, 0.0);
    EXPECT_DOUBLE_EQ(f.mean_green, 1000.0);
}

TEST(ScanWarnings, BandAndRoom)
{
    // Equal sharpness counts as no band standing out; the chosen band has to be strictly sharper.
    EXPECT_EQ(codes(vftool::scan_warnings(5.0, 5.0)), std::vector<std::string>{"no_sharp_band"});
    EXPECT_TRUE(vftool::scan_warnings(5.1, 5.0).empty());
    const auto not_read = vftool::scan_room_warnings(0, 100, 768);
    ASSERT_EQ(codes(not_read), std::vector<std::string>{"not_read"});
    EXPECT_EQ(not_read[0].message, "not read: the scan already holds 768 rows");
    // 700 rows held plus 68 stored makes 768, so the scan filled up partway through this file's
    // 100.
    EXPECT_EQ(codes(vftool::scan_room_warnings(68, 100, 700)),
              std::vector<std::string>{"partly_read"});
    EXPECT_TRUE(vftool::scan_room_warnings(100, 100, 0).empty());
}

} // namespace

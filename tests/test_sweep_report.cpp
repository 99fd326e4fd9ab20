// cal_f_peak_report: the five samples of a sweep that cal_f_peak takes, its
// answer on them, and the sweep's verdict and next step.
#include "support/focus_peak_cases.h"
#include "support/report_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using test_support::peak_case;

// Parallel arrays: settings[i] and values[i] form one sample. The count passed on comes from
// settings, so values must be at least as long.
struct sweep {
    std::vector<int> settings;
    std::vector<int> values;
};

// Runs the export on a whole sweep and returns the filled report. A null captures pointer means a
// sweep without capture reports; otherwise it points to the first of one record per sample. The
// export's own answer goes to result when the caller wants to compare it with best_setting.
vornelfocus_sweep_report report_of(const sweep &s,
                                   const vornelfocus_capture_report *captures = nullptr,
                                   int *result = nullptr)
{
    vornelfocus_sweep_report r{};
    // The size has to be set before the call, since the export fills only the fields that fit
    // within it.
    r.size = sizeof r;
    const int answer = cal_f_peak_report(static_cast<int>(s.settings.size()), s.settings.data(),
                                         s.values.data(), captures, &r);
    if (result != nullptr) {
        *result = answer;
    }
    return r;
}

class SweepReportFive : public ::testing::TestWithParam<peak_case> {};

// Five samples: exactly cal_f_peak's answer on them in the order given, and
// the five used in setting order (argument order among equal settings).
TEST_P(SweepReportFive, IsTheExportsAnswer)
{
    const peak_case &c = GetParam();
    sweep s;
    for (const auto &sample : c.in) {
        s.settings.push_back(sample.position);
        s.values.push_back(sample.value);
    }
    int result = 0;
    const vornelfocus_sweep_report r = report_of(s, nullptr, &result);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(r.best_setting, c.expected);
    EXPECT_EQ(r.count, 5);
    EXPECT_EQ(r.used_count, 5);
    // Rebuilds the expected order independently of the export. The sort must be stable: with equal
    // settings an unstable one could swap two indexes and make the comparison with used fail at
    // random.
    std::array<int, 5> order = {0, 1, 2, 3, 4};
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return s.settings[a] < s.settings[b]; });
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(r.used[k], order[static_cast<std::size_t>(k)]) << k;
    }
    // A value counts as usable only when it lies above the no-peak marker. has_peak is checked
    // against the values and not against the answer, because a real peak can lie at a setting
    // equal to that marker.
    const bool usable = std::any_of(s.values.begin(), s.values.end(),
                                    [](int v) { return v > VORNELFOCUS_NO_PEAK; });
    EXPECT_EQ(r.has_peak, usable ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Samples, SweepReportFive,
                         ::testing::ValuesIn(test_support::focus_peak_cases()),
                         [](const auto &tc) { return tc.param.name; });

// The highest value, 90, belongs to the first setting, -9999, so the answer is the same number
// that otherwise means no peak. Only has_peak tells the two apart.
TEST(SweepReport, PeakAtSettingMinus9999StillHasAPeak)
{
    const vornelfocus_sweep_report r =
        report_of({{-9999, -9989, -9979, -9969, -9959}, {90, 50, 20, 10, 5}});
    EXPECT_EQ(r.best_setting, VORNELFOCUS_NO_PEAK);
    EXPECT_EQ(r.has_peak, 1);
    EXPECT_EQ(r.peak_index, 0);
}

// Of more than five, the highest value and its neighbours in setting order,
// the window moved inward at the ends; the answer is cal_f_peak's on them.
TEST(SweepReportChoice, HighestAndItsNeighbours)
{
    // used lists indexes into the caller's arrays, ordered by setting and not by index.
    struct choice {
        std::string name;
        sweep in;
        std::array<int, 5> used;
    };
    const std::vector<int> nine = {0, 10, 20, 30, 40, 50, 60, 70, 80};
    // The window is the highest value with two neighbours on each side. In Middle the 9 is at
    // index 4, giving 2 to 6; in First it is at index 0, so the window moves inward to 0 to 4. In
    // Shuffled the 9 belongs to setting 40, and the settings 20, 30, 40, 50 and 60 sit at indexes
    // 3, 7, 2, 8 and 4.
    const std::vector<choice> choices = {
        {"Middle", {nine, {1, 2, 3, 5, 9, 6, 4, 2, 1}}, {2, 3, 4, 5, 6}},
        {"First", {nine, {9, 6, 4, 2, 1, 1, 1, 1, 1}}, {0, 1, 2, 3, 4}},
        {"Second", {nine, {6, 9, 4, 2, 1, 1, 1, 1, 1}}, {0, 1, 2, 3, 4}},
        {"Last", {nine, {1, 1, 1, 1, 1, 2, 4, 6, 9}}, {4, 5, 6, 7, 8}},
        {"OneBeforeLast", {nine, {1, 1, 1, 1, 1, 2, 4, 9, 6}}, {4, 5, 6, 7, 8}},
        // Indexes into the caller's arrays, whatever their order.
        {"Shuffled",
         {{80, 0, 40, 20, 60, 10, 70, 30, 50}, {1, 1, 9, 3, 4, 2, 2, 5, 6}},
         {3, 7, 2, 8, 4}},
        // Of equal highest values the first in setting order.
        {"TieTakesLowerSetting",
         {{60, 0, 10, 20, 30, 40, 50}, {9, 1, 2, 9, 3, 2, 1}},
         {1, 2, 3, 4, 5}},
        // Equal settings keep the caller's order.
        {"EqualSettings", {{10, 0, 10, 20, 30, 40, 10}, {5, 1, 9, 3, 2, 1, 4}}, {1, 0, 2, 6, 3}},
    };
    for (const choice &c : choices) {
        SCOPED_TRACE(c.name);
        int result = 0;
        const vornelfocus_sweep_report r = report_of(c.in, nullptr, &result);
        EXPECT_EQ(r.used_count, 5);
        // The five samples are gathered from the expected indexes, not the reported ones, so a
        // wrong choice by the report cannot also change the answer it is compared with.
        int p[5], v[5];
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(r.used[k], c.used[static_cast<std::size_t>(k)]) << k;
            p[k] = c.in.settings[static_cast<std::size_t>(c.used[static_cast<std::size_t>(k)])];
            v[k] = c.in.values[static_cast<std::size_t>(c.used[static_cast<std::size_t>(k)])];
        }
        EXPECT_EQ(result, cal_f_peak(p[0], v[0], p[1], v[1], p[2], v[2], p[3], v[3], p[4], v[4]));
        EXPECT_EQ(r.best_setting, result);
    }
}

// Fewer than five: the rest are unusable fills at the last setting.
TEST(SweepReportChoice, FewerThanFiveAreFilled)
{
    // Sorted by setting the samples are 0, 10 and 20, at indexes 1, 2 and 0. The two missing
    // places are marked -1 in used and enter cal_f_peak as value -9999 at setting 20.
    const vornelfocus_sweep_report three = report_of({{20, 0, 10}, {30, 10, 50}});
    EXPECT_EQ(three.used_count, 3);
    const std::array<int, 5> used = {1, 2, 0, -1, -1};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(three.used[k], used[static_cast<std::size_t>(k)]);
    }
    EXPECT_EQ(three.best_setting, cal_f_peak(0, 10, 10, 50, 20, 30, 20, -9999, 20, -9999));
    // A single sample is still answered with its own setting, but the verdict is failed:
    // best_setting alone does not say that the sweep can be relied on.
    const vornelfocus_sweep_report one = report_of({{700}, {5}});
    EXPECT_EQ(one.best_setting, 700);
    EXPECT_EQ(one.used_count, 1);
    EXPECT_EQ(one.verdict, VORNELFOCUS_VERDICT_FAILED);
    EXPECT_EQ(one.cause, VORNELFOCUS_WARN_FEW_SAMPLES);
}

TEST(SweepReportChoice, NoSamplesIsFailed)
{
    const int settings[1] = {0};
    const int values[1] = {5};
    // A count of zero, a negative count and either array being null are all treated as a sweep
    // without samples. The report is still filled in, with -1 in used, so a host can read the
    // verdict instead of stale fields.
    for (const auto &[count, s, v] :
         {std::tuple<int, const int *, const int *>{0, settings, values},
          std::tuple<int, const int *, const int *>{-3, settings, values},
          std::tuple<int, const int *, const int *>{1, nullptr, values},
          std::tuple<int, const int *, const int *>{1, settings, nullptr}}) {
        vornelfocus_sweep_report r{};
        r.size = sizeof r;
        EXPECT_EQ(cal_f_peak_report(count, s, v, nullptr, &r), VORNELFOCUS_NO_PEAK);
        EXPECT_EQ(r.verdict, VORNELFOCUS_VERDICT_FAILED);
        EXPECT_EQ(r.has_peak, 0);
        EXPECT_EQ(r.used[0], -1);
    }
    // The report is optional: with a null one the export still answers, here the only setting, 0.
    EXPECT_EQ(cal_f_peak_report(1, settings, values, nullptr, nullptr), 0);
}

// One sweep shape and the whole judgement expected on it. The settings are the same for every
// case, so only the values decide the outcome.
struct verdict_case {
    std::string name;
    std::vector<int> values; // at settings 1000, 1100, ... 1400
    // Every warning raised, combined as bits. The cause below is the single one that decided the
    // verdict, or 0 when the sweep is clear.
    unsigned int warnings;
    int verdict;
    unsigned int cause;
    int next_step;
    // The range suggested for the next sweep, lower setting first. Both ends are 0 when the next
    // step is none, so next_step has to be read before them.
    int next_from;
    int next_to;
};

// Needed for readable failures, as for protocol_case: a parameter without a printer is shown as
// bytes.
void PrintTo(const verdict_case &c, std::ostream *os)
{
    *os << c.name;
}

class SweepVerdict : public ::testing::TestWithParam<verdict_case> {};

// Evenly spaced, 400 wide in all. The ranges expected in the table are worked out from these
// numbers and must change with them.
const std::vector<int> settings_1000_to_1400 = {1000, 1100, 1200, 1300, 1400};

TEST_P(SweepVerdict, WarningsCauseAndNextStep)
{
    const verdict_case &c = GetParam();
    const vornelfocus_sweep_report r = report_of({settings_1000_to_1400, c.values});
    // The comparison is exact, so an extra warning fails a case as surely as a missing one.
    // AtBothEnds raises three together, and at_end is the one reported as its cause.
    EXPECT_EQ(r.warnings, c.warnings);
    EXPECT_EQ(r.verdict, c.verdict);
    EXPECT_EQ(r.cause, c.cause);
    EXPECT_EQ(r.next_step, c.next_step);
    // AtBothEnds shows the widening: its range of 600 to 1400 is the best setting, 1000, less and
    // plus the full width of 400. NotSinglePeak refines with a quarter of that width, 100 on each
    // side of 1090, which gives 990 to 1190.
    EXPECT_EQ(r.next_from, c.next_from);
    EXPECT_EQ(r.next_to, c.next_to);
}

constexpr int clear = VORNELFOCUS_VERDICT_CLEAR;
constexpr int doubtful = VORNELFOCUS_VERDICT_DOUBTFUL;
constexpr int failed = VORNELFOCUS_VERDICT_FAILED;
constexpr unsigned int at_end = VORNELFOCUS_WARN_AT_END;
constexpr unsigned int tie = VORNELFOCUS_WARN_TIE;
constexpr unsigned int not_single = VORNELFOCUS_WARN_NOT_SINGLE_PEAK;
constexpr unsigned int few = VORNELFOCUS_WARN_FEW_SAMPLES;
// A sample with this value keeps its setting but takes no part in the peak. In FewSamples only
// 1100 and 1200 remain, so the width used for the next range is 100 and not 400.
constexpr int unusable = VORNELFOCUS_NO_PEAK;

// The step of the next sweep: the width of this one's usable settings (400,
// or 100 of two) beyond an end or around the best setting (flat 1220, weak
// 1208, few 1175), a quarter of it around the best to refine (tie 1156,
// not single 1090).
INSTANTIATE_TEST_SUITE_P(
    Sweeps, SweepVerdict,
    ::testing::Values(
        verdict_case{"Clear", {10, 50, 90, 60, 20}, 0, clear, 0, VORNELFOCUS_NEXT_NONE, 0, 0},
        verdict_case{"AtFirst",
                     {100, 80, 60, 40, 20},
                     at_end,
                     doubtful,
                     at_end,
                     VORNELFOCUS_NEXT_EXTEND_LOWER,
                     600,
                     1000},
        verdict_case{"AtLast",
                     {20, 40, 60, 80, 100},
                     at_end,
                     doubtful,
                     at_end,
                     VORNELFOCUS_NEXT_EXTEND_HIGHER,
                     1400,
                     1800},
        // Both ends as high as the peak: no side to extend toward.
        verdict_case{"AtBothEnds",
                     {100, 50, 20, 50, 100},
                     at_end | tie | not_single,
                     doubtful,
                     at_end,
                     VORNELFOCUS_NEXT_WIDEN,
                     600,
                     1400},
        verdict_case{"Flat",
                     {100, 102, 105, 103, 101},
                     VORNELFOCUS_WARN_FLAT,
                     doubtful,
                     VORNELFOCUS_WARN_FLAT,
                     VORNELFOCUS_NEXT_WIDEN,
                     820,
                     1620},
        verdict_case{"WeakPeak",
                     {100, 105, 110, 106, 101},
                     VORNELFOCUS_WARN_WEAK_PEAK,
                     doubtful,
                     VORNELFOCUS_WARN_WEAK_PEAK,
                     VORNELFOCUS_NEXT_WIDEN,
                     810,
                     1610},
        verdict_case{
            "Tie", {50, 90, 90, 60, 20}, tie, doubtful, tie, VORNELFOCUS_NEXT_REFINE, 1056, 1256},
        verdict_case{"NotSinglePeak",
                     {50, 90, 40, 80, 20},
                     not_single,
                     doubtful,
                     not_single,
                     VORNELFOCUS_NEXT_REFINE,
                     990,
                     1190},
        // A fall and a rise of 3 % of the highest value or less are noise.
        verdict_case{
            "SmallWiggle", {50, 100, 97, 99, 20}, 0, clear, 0, VORNELFOCUS_NEXT_NONE, 0, 0},
        verdict_case{"FewSamples",
                     {unusable, 50, 90, unusable, unusable},
                     few,
                     failed,
                     few,
                     VORNELFOCUS_NEXT_WIDEN,
                     1075,
                     1275},
        verdict_case{"NoUsableValue",
                     {unusable, unusable, unusable, unusable, unusable},
                     few,
                     failed,
                     few,
                     VORNELFOCUS_NEXT_NONE,
                     0,
                     0},
        verdict_case{"AllZero",
                     {0, 0, 0, 0, 0},
                     VORNELFOCUS_WARN_ALL_ZERO,
                     failed,
                     VORNELFOCUS_WARN_ALL_ZERO,
                     VORNELFOCUS_NEXT_NONE,
                     0,
                     0}),
    [](const auto &tc) { return tc.param.name; });

// One way from the five used: 1000 x (1 - higher end / highest), so a sweep
// of nine and the five it uses agree.
TEST(SweepFigures, ConfidenceFromTheFiveUsed)
{
    // The five used are the settings 20 to 60, whose end values are 20 and 30. The confidence is
    // 1000 x (1 - 30 / 90), cut to 666. The lowest value is therefore 20, although the sweep
    // contains a 5, and the ratio is 1000 x 90 / 20 = 4500.
    const vornelfocus_sweep_report nine =
        report_of({{0, 10, 20, 30, 40, 50, 60, 70, 80}, {5, 10, 20, 50, 90, 60, 30, 10, 5}});
    const vornelfocus_sweep_report five = report_of({{20, 30, 40, 50, 60}, {20, 50, 90, 60, 30}});
    EXPECT_EQ(nine.confidence_permille, 666);
    EXPECT_EQ(five.confidence_permille, 666);
    EXPECT_EQ(nine.highest_value, 90);
    EXPECT_EQ(nine.lowest_value, 20);
    EXPECT_EQ(nine.ratio_permille, 4500);
    // The peak is given as an index into the caller's nine samples, not as its place, 2, among the
    // five used.
    EXPECT_EQ(nine.peak_index, 4);
    // Ends below zero: at most 1000.
    EXPECT_EQ(report_of({{0, 1, 2, 3, 4}, {-50, 10, 90, 10, -60}}).confidence_permille, 1000);
}

// Ranges beyond the int range are clamped to it.
TEST(SweepFigures, RangesAreClamped)
{
    // The values rise to the last setting, so the next range would run from INT_MAX to INT_MAX +
    // 4000. Clamping collapses it to a single point instead of letting it wrap to negative
    // settings.
    const vornelfocus_sweep_report high =
        report_of({{INT_MAX - 4000, INT_MAX - 3000, INT_MAX - 2000, INT_MAX - 1000, INT_MAX},
                   {1, 2, 3, 4, 5}});
    EXPECT_EQ(high.next_step, VORNELFOCUS_NEXT_EXTEND_HIGHER);
    EXPECT_EQ(high.next_from, INT_MAX);
    EXPECT_EQ(high.next_to, INT_MAX);
    // Here the width itself, INT_MAX - INT_MIN, does not fit in an int, so both the subtraction
    // and the range below INT_MIN need wider arithmetic.
    const vornelfocus_sweep_report low = report_of({{INT_MIN, 0, 1, 2, INT_MAX}, {5, 4, 3, 2, 1}});
    EXPECT_EQ(low.next_step, VORNELFOCUS_NEXT_EXTEND_LOWER);
    EXPECT_EQ(low.next_from, INT_MIN);
    EXPECT_EQ(low.next_to, INT_MIN);
}

// Capture reports as cal_fpal_report leaves them: only their warnings,
// verdict, cause and next step are read.
vornelfocus_capture_report capture(unsigned int warnings, int verdict = VORNELFOCUS_VERDICT_CLEAR,
                                   unsigned int cause = 0, int next = VORNELFOCUS_NEXT_NONE)
{
    // All measured figures stay zero, which is enough because the sweep does not read them. The
    // size is different: it gives the distance to the next record in an array.
    vornelfocus_capture_report c{};
    c.size = sizeof c;
    c.warnings = warnings;
    c.verdict = verdict;
    c.cause = cause;
    c.next_step = next;
    return c;
}

// Four typical captures for the tables below. Each faulty one carries its own next step, which the
// sweep hands on when that capture fault becomes its cause.
const vornelfocus_capture_report good = capture(0);
const vornelfocus_capture_report dark_capture =
    capture(VORNELFOCUS_WARN_DARK, VORNELFOCUS_VERDICT_DOUBTFUL, VORNELFOCUS_WARN_DARK,
            VORNELFOCUS_NEXT_RAISE_EXPOSURE);
const vornelfocus_capture_report blank =
    capture(VORNELFOCUS_WARN_NO_DETAIL, VORNELFOCUS_VERDICT_FAILED, VORNELFOCUS_WARN_NO_DETAIL,
            VORNELFOCUS_NEXT_MOVE_REGION);
const vornelfocus_capture_report clipped_capture =
    capture(VORNELFOCUS_WARN_CLIPPED, VORNELFOCUS_VERDICT_DOUBTFUL, VORNELFOCUS_WARN_CLIPPED,
            VORNELFOCUS_NEXT_LOWER_EXPOSURE);

// Capture causes come before the sweep's shape: dark or detail-less
// captures fail the sweep, and it is never told to extend.
TEST(SweepCaptures, CaptureCausesComeFirst)
{
    // captures[k] belongs to values[k], so a fault can be placed on the peak sample or away from
    // it.
    struct captures_case {
        std::string name;
        std::vector<int> values;
        std::vector<vornelfocus_capture_report> captures;
        unsigned int warnings;
        int verdict;
        unsigned int cause;
        int next_step;
    };
    // Three shapes with a known verdict of their own: clear, best at the last setting, and flat.
    // Whatever differs from that verdict in a case comes from the captures.
    const std::vector<int> peaked = {10, 50, 90, 60, 20};
    const std::vector<int> rising = {20, 40, 60, 80, 100};
    const std::vector<int> flat = {100, 102, 105, 103, 101};
    const unsigned int dark = VORNELFOCUS_WARN_DARK;
    const unsigned int no_detail = VORNELFOCUS_WARN_NO_DETAIL;
    // A capture fault can raise its warning without deciding the verdict. Three dark captures of
    // five leave a clear peak clear but make a flat sweep fail with dark as the cause. A capture
    // without detail fails the sweep when it belongs to the highest value, at index 4 in
    // PeakWithoutDetail, and only warns at index 0 in OtherWithoutDetail. Clipping at the peak
    // leaves the sweep doubtful, yet takes precedence over at_end.
    const std::vector<captures_case> cases = {
        {"AllGood", peaked, {good, good, good, good, good}, 0, clear, 0, VORNELFOCUS_NEXT_NONE},
        // Most captures dark: a clear peak stands, a flat one fails.
        {"MostDarkClearPeak",
         peaked,
         {dark_capture, good, dark_capture, good, dark_capture},
         dark,
         clear,
         0,
         VORNELFOCUS_NEXT_NONE},
        {"MostDarkFlat",
         flat,
         {dark_capture, good, dark_capture, good, dark_capture},
         dark | VORNELFOCUS_WARN_FLAT,
         failed,
         dark,
         VORNELFOCUS_NEXT_RAISE_EXPOSURE},
        {"TwoDark",
         peaked,
         {dark_capture, good, good, good, dark_capture},
         dark,
         clear,
         0,
         VORNELFOCUS_NEXT_NONE},
        {"DarkAtEndNeverExtends",
         rising,
         {dark_capture, dark_capture, dark_capture, good, good},
         dark | at_end,
         failed,
         dark,
         VORNELFOCUS_NEXT_RAISE_EXPOSURE},
        {"PeakWithoutDetail",
         rising,
         {good, good, good, good, blank},
         no_detail | at_end,
         failed,
         no_detail,
         VORNELFOCUS_NEXT_MOVE_REGION},
        {"OtherWithoutDetail",
         peaked,
         {blank, good, good, good, good},
         no_detail,
         clear,
         0,
         VORNELFOCUS_NEXT_NONE},
        {"PeakClipped",
         rising,
         {good, good, good, good, clipped_capture},
         VORNELFOCUS_WARN_CLIPPED | at_end,
         doubtful,
         VORNELFOCUS_WARN_CLIPPED,
         VORNELFOCUS_NEXT_LOWER_EXPOSURE},
    };
    for (const captures_case &c : cases) {
        SCOPED_TRACE(c.name);
        const vornelfocus_sweep_report r =
            report_of({settings_1000_to_1400, c.values}, c.captures.data());
        EXPECT_EQ(r.warnings, c.warnings);
        EXPECT_EQ(r.verdict, c.verdict);
        EXPECT_EQ(r.cause, c.cause);
        EXPECT_EQ(r.next_step, c.next_step);
    }
}

// The captures lie as far apart as the first one's size says: an array of
// a later, longer record is read record by record; one too short to hold
// the fields read is not read at all.
TEST(SweepCaptures, RecordsLieSizeBytesApart)
{
    // Stands for a record that has grown: the known fields come first and the added ones follow,
    // so the known offsets still hold while the distance between records does not.
    struct longer {
        vornelfocus_capture_report report;
        int added[3];
    };
    std::vector<longer> later(5);
    for (int k = 0; k < 5; ++k) {
        later[static_cast<std::size_t>(k)].report = k % 2 == 0 ? dark_capture : good;
        // Without the larger size the second record would be looked for inside the first one's
        // added fields, and everything after it would be read from the wrong place.
        later[static_cast<std::size_t>(k)].report.size = sizeof(longer);
    }
    const sweep flat = {settings_1000_to_1400, {100, 102, 105, 103, 101}};
    // Records 0, 2 and 4 are dark, three of five, which on a flat sweep makes dark the cause. That
    // result depends on the records being found at their true distance.
    EXPECT_EQ(report_of(flat, &later[0].report).cause, VORNELFOCUS_WARN_DARK);
    const sweep peaked = {settings_1000_to_1400, {10, 50, 90, 60, 20}};

    std::vector<vornelfocus_capture_report> shorter(5, dark_capture);
    // The size ends just before next_step, one of the fields the sweep needs. All five records are
    // dark, so a warning would appear if they were read; none may.
    shorter[0].size = static_cast<int>(offsetof(vornelfocus_capture_report, next_step));
    EXPECT_EQ(report_of(peaked, shorter.data()).warnings, 0u);
}

TEST(SweepReportSize, FillsOnlyTheFieldsThatFit)
{
    // Six samples with the highest at index 2, so the window is the first five and the sample at
    // setting 50 is left out. The expected answer below is computed from those five.
    const sweep s = {{0, 10, 20, 30, 40, 50}, {10, 50, 90, 60, 20, 5}};
    constexpr std::size_t full = sizeof(vornelfocus_sweep_report);
    constexpr int used_at = offsetof(vornelfocus_sweep_report, used);
    // The sizes cut inside the first field, between fields, inside the used array, just short of
    // the end and beyond the end. A size of used_at + 6 leaves room for one whole element of used
    // and half of the next, so only the first is filled.
    test_support::expect_filled_up_to_the_cut(
        full, {0, 2, 4, 7, used_at + 6, used_at + 8, int{full} - 2, int{full}, int{full} + 40},
        [&](unsigned char *record) {
            EXPECT_EQ(cal_f_peak_report(6, s.settings.data(), s.values.data(), nullptr,
                                        reinterpret_cast<vornelfocus_sweep_report *>(record)),
                      cal_f_peak(0, 10, 10, 50, 20, 90, 30, 60, 40, 20));
        },
        [](int size) {
            // A size under 4 cannot even hold the size field, so nothing is written. Larger sizes
            // are capped at the full record, so a longer host record keeps its extra bytes
            // untouched.
            const std::size_t held = size < 4 ? 0 : static_cast<std::size_t>(size);
            const std::size_t fit = held < full ? held : full;
            // Rounds down to whole four-byte fields: a size of 7 gives 4, and full - 2 gives full
            // - 4.
            return fit - fit % 4;
        });
}

} // namespace

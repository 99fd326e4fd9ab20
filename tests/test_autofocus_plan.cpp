// What vornelfocus_autofocus_begin refuses, the null arguments of every
// export, the heap refused at begin, and the step and report records filled
// only as far as the host's size holds.
#include "support/report_records.h"
#include "support/sweep_simulator.h"

#include "platform/platform.h"
#include "vornelfocus.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace test_support;

struct refusal_case {
    const char *name;
    std::function<void(vornelfocus_autofocus_plan &)> change;
    int expected;
};

void PrintTo(const refusal_case &c, std::ostream *os)
{
    *os << c.name;
}

class PlanRefusal : public ::testing::TestWithParam<refusal_case> {};

TEST_P(PlanRefusal, AnswersItsCodeAndNoRun)
{
    vornelfocus_autofocus_plan plan = plan_of(1000, 1400);
    GetParam().change(plan);
    vornelfocus_autofocus *run = reinterpret_cast<vornelfocus_autofocus *>(&plan);
    const long long live = vornelfocus::heap_live_blocks();
    EXPECT_EQ(vornelfocus_autofocus_begin(&plan, &run), GetParam().expected);
    if (GetParam().expected != 0) {
        EXPECT_EQ(run, nullptr);
        EXPECT_EQ(vornelfocus::heap_live_blocks(), live);
    }
    vornelfocus_autofocus_end(run);
}

const refusal_case refusal_cases[] = {
    {"Accepted", [](auto &) {}, 0},
    {"AcceptedWithEveryDefaultSpelledOut",
     [](auto &p) {
         p.budget = VORNELFOCUS_AUTOFOCUS_MOST_BUDGET;
         p.measure = VORNELFOCUS_MEASURE_GRADIENT;
         p.exposure_lowest_permille = 1000;
         p.exposure_highest_permille = 1000;
         p.resolution = 7;
         p.region = vornelfocus_region{10, 20, 30, 40};
     },
     0},
    {"SizeShortOfResolution",
     [](auto &p) { p.size = static_cast<int>(offsetof(vornelfocus_autofocus_plan, resolution)); },
     VORNELFOCUS_BAD_ARGUMENT},
    {"SizeWithoutRegion",
     [](auto &p) {
         p.size = static_cast<int>(offsetof(vornelfocus_autofocus_plan, region));
         p.region = vornelfocus_region{-1, -1, -1, -1}; // beyond the size: not read
     },
     0},
    {"TravelUpsideDown", [](auto &p) { p.lowest = 3001; }, VORNELFOCUS_BAD_TRAVEL},
    {"FirstAboveLast", [](auto &p) { std::swap(p.first, p.last); }, VORNELFOCUS_BAD_RANGE},
    {"FirstEqualsLast", [](auto &p) { p.last = p.first; }, VORNELFOCUS_BAD_RANGE},
    {"FirstBelowTheTravel", [](auto &p) { p.lowest = 1001; }, VORNELFOCUS_BAD_RANGE},
    {"LastAboveTheTravel", [](auto &p) { p.highest = 1399; }, VORNELFOCUS_BAD_RANGE},
    {"NegativeResolution", [](auto &p) { p.resolution = -1; }, VORNELFOCUS_BAD_RANGE},
    {"BudgetOfFour", [](auto &p) { p.budget = 4; }, VORNELFOCUS_BAD_BUDGET},
    {"NegativeBudget", [](auto &p) { p.budget = -30; }, VORNELFOCUS_BAD_BUDGET},
    {"BudgetAboveTheMost", [](auto &p) { p.budget = VORNELFOCUS_AUTOFOCUS_MOST_BUDGET + 1; },
     VORNELFOCUS_BAD_BUDGET},
    {"UnknownMeasure", [](auto &p) { p.measure = 2; }, VORNELFOCUS_BAD_MEASURE},
    {"ExposureFloorAbove1000", [](auto &p) { p.exposure_lowest_permille = 1001; },
     VORNELFOCUS_BAD_EXPOSURE},
    {"ExposureCeilingBelow1000", [](auto &p) { p.exposure_highest_permille = 999; },
     VORNELFOCUS_BAD_EXPOSURE},
    {"NegativeExposureFloor", [](auto &p) { p.exposure_lowest_permille = -5; },
     VORNELFOCUS_BAD_EXPOSURE},
    {"RegionWithNoRows",
     [](auto &p) {
         p.region = vornelfocus_region{0, 0, 256, 0};
     },
     VORNELFOCUS_BAD_REGION},
    {"RegionLeftOfTheImage",
     [](auto &p) {
         p.region = vornelfocus_region{-1, 0, 256, 100};
     },
     VORNELFOCUS_BAD_REGION},
    {"RegionOfNegativeWidth",
     [](auto &p) {
         p.region = vornelfocus_region{0, 0, -256, 100};
     },
     VORNELFOCUS_BAD_REGION},
    // The first refusal in the order the header lists them.
    {"TravelBeforeBudget",
     [](auto &p) {
         p.lowest = 5000;
         p.budget = 1;
     },
     VORNELFOCUS_BAD_TRAVEL},
};

INSTANTIATE_TEST_SUITE_P(Autofocus, PlanRefusal, ::testing::ValuesIn(refusal_cases),
                         [](const auto &tc) { return std::string(tc.param.name); });

TEST(Autofocus, NullArguments)
{
    const vornelfocus_autofocus_plan plan = plan_of(1000, 1400);
    vornelfocus_autofocus *run = nullptr;
    EXPECT_EQ(vornelfocus_autofocus_begin(nullptr, &run), VORNELFOCUS_BAD_ARGUMENT);
    EXPECT_EQ(run, nullptr);
    EXPECT_EQ(vornelfocus_autofocus_begin(&plan, nullptr), VORNELFOCUS_BAD_ARGUMENT);

    vornelfocus_autofocus_step step{};
    step.size = static_cast<int>(sizeof step);
    vornelfocus_sweep_report report{};
    report.size = static_cast<int>(sizeof report);
    const sweep_simulator sim;
    EXPECT_EQ(vornelfocus_autofocus_next(nullptr, &step), VORNELFOCUS_BAD_ARGUMENT);
    EXPECT_EQ(vornelfocus_autofocus_feed(nullptr, 1000, sim.capture(1000).header()),
              VORNELFOCUS_BAD_ARGUMENT);
    EXPECT_EQ(vornelfocus_autofocus_report(nullptr, &report), VORNELFOCUS_BAD_ARGUMENT);
    vornelfocus_autofocus_end(nullptr);

    ASSERT_EQ(vornelfocus_autofocus_begin(&plan, &run), 0);
    EXPECT_EQ(vornelfocus_autofocus_next(run, nullptr), VORNELFOCUS_BAD_ARGUMENT);
    EXPECT_EQ(vornelfocus_autofocus_feed(run, 1000, nullptr), VORNELFOCUS_BAD_ARGUMENT);
    // A null report fills nothing and answers the best setting all the same.
    EXPECT_EQ(vornelfocus_autofocus_report(run, nullptr), VORNELFOCUS_NO_PEAK);
    // Nothing was taken: the run still asks for its first setting.
    EXPECT_EQ(vornelfocus_autofocus_next(run, &step), VORNELFOCUS_AUTOFOCUS_CAPTURE);
    EXPECT_EQ(step.setting, 1000);
    EXPECT_EQ(step.captures, 0);
    vornelfocus_autofocus_end(run);
}

// A narrow capture is refused as cal_fpal refuses it, and not counted: fed
// unasked, the run goes on; fed at the setting asked, the run ends failed
// (its captures cannot be measured), so the host's loop ends too.
TEST(Autofocus, FeedOfACaptureTooSmall)
{
    run_holder h(plan_of(1000, 1400));
    ASSERT_EQ(h.begun, 0);
    vornelfocus_autofocus *run = h.run;
    sweep_simulator narrow;
    narrow.width = 100;
    EXPECT_EQ(vornelfocus_autofocus_feed(run, 1050, narrow.capture(1050).header()),
              VORNELFOCUS_TOO_SMALL);
    vornelfocus_autofocus_step step{};
    step.size = static_cast<int>(sizeof step);
    EXPECT_EQ(vornelfocus_autofocus_next(run, &step), VORNELFOCUS_AUTOFOCUS_CAPTURE);
    EXPECT_EQ(step.captures, 0);
    EXPECT_EQ(step.setting, 1000);
    // The frame's bands come from the first capture taken: a full-sized one
    // with its detail below the first rows is still searched.
    sweep_simulator low;
    low.height = 256;
    low.flat_rows = 150;
    low.focus = 1234;
    while (vornelfocus_autofocus_next(run, &step) == VORNELFOCUS_AUTOFOCUS_CAPTURE) {
        EXPECT_GE(vornelfocus_autofocus_feed(run, step.setting, low.capture(step.setting).header()),
                  0);
    }
    EXPECT_EQ(step.action, VORNELFOCUS_AUTOFOCUS_MOVE);
    EXPECT_GT(step.region.top, 0);
}

// Every capture refused, as a host following the header's loop feeds them:
// the run ends failed at the first, saying why, and refuses more.
TEST(Autofocus, CapturesRefusedAtTheSettingAskedEndTheRun)
{
    struct refused_case {
        const char *name;
        int width, height;
        vornelfocus_region region; // the plan's, width 0: none
        unsigned int cause;
    };
    const refused_case cases[] = {
        {"narrow", 100, 100, {0, 0, 0, 0}, VORNELFOCUS_WARN_TOO_NARROW},
        {"smaller than the plan's region", 256, 100, {0, 50, 256, 100}, VORNELFOCUS_WARN_FEW_ROWS},
    };
    for (const refused_case &c : cases) {
        SCOPED_TRACE(c.name);
        sweep_simulator sim;
        sim.width = c.width;
        sim.height = c.height;
        auto plan = plan_of(1000, 1400);
        plan.region = c.region;
        const run_trace t = run_over(plan, sim);
        ASSERT_EQ(t.begun, 0);
        ASSERT_EQ(t.steps.size(), 2u);
        EXPECT_EQ(t.last.action, VORNELFOCUS_AUTOFOCUS_FAILED);
        EXPECT_EQ(t.last.verdict, VORNELFOCUS_VERDICT_FAILED);
        EXPECT_EQ(t.last.ending, VORNELFOCUS_ENDING_NO_DETAIL);
        EXPECT_EQ(t.last.cause, c.cause);
        EXPECT_EQ(t.last.captures, 0);
    }
}

// The region a step names: the plan's from the first step; the measure's
// own once a capture has shown the frame, and before it as much of it as
// is known (no width yet; the fixed measure's rows).
TEST(Autofocus, StepNamesTheRegionMeasured)
{
    struct region_case {
        const char *name;
        int measure;
        vornelfocus_region plan_region, before, after;
    };
    const region_case cases[] = {
        {"the plan's",
         VORNELFOCUS_MEASURE_GRADIENT,
         {8, 20, 200, 60},
         {8, 20, 200, 60},
         {8, 20, 200, 60}},
        {"the fixed measure's own",
         VORNELFOCUS_MEASURE_FIXED,
         {0, 0, 0, 0},
         {0, 0, 0, 100},
         {0, 0, 256, 100}},
        {"the gradient's own",
         VORNELFOCUS_MEASURE_GRADIENT,
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         {0, 0, 256, 100}},
    };
    for (const region_case &c : cases) {
        SCOPED_TRACE(c.name);
        auto plan = plan_of(1000, 1400);
        plan.measure = c.measure;
        plan.region = c.plan_region;
        run_holder h(plan);
        ASSERT_EQ(h.begun, 0);
        const auto same = [](const vornelfocus_region &a, const vornelfocus_region &b) {
            return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
        };
        const auto first = h.next();
        EXPECT_TRUE(same(first.region, c.before))
            << first.region.left << "," << first.region.top << " " << first.region.width << "x"
            << first.region.height;
        sweep_simulator sim;
        ASSERT_GE(
            vornelfocus_autofocus_feed(h.run, first.setting, sim.capture(first.setting).header()),
            0);
        const auto second = h.next();
        EXPECT_TRUE(same(second.region, c.after))
            << second.region.left << "," << second.region.top << " " << second.region.width << "x"
            << second.region.height;
    }
}

// Begin takes its heap in one request: refused, it answers no memory, holds
// nothing, and the next begin works; feed and next take none of their own.
TEST(Autofocus, HeapRefusedAtBegin)
{
    const vornelfocus_autofocus_plan plan = plan_of(1000, 1400);
    const long long live = vornelfocus::heap_live_blocks();
    vornelfocus_autofocus *run = nullptr;
    vornelfocus::heap_fail_request(0);
    EXPECT_EQ(vornelfocus_autofocus_begin(&plan, &run), VORNELFOCUS_NO_MEMORY);
    vornelfocus::heap_fail_request(-1);
    EXPECT_EQ(run, nullptr);
    EXPECT_EQ(vornelfocus::heap_live_blocks(), live);

    const long long before = vornelfocus::heap_request_count();
    ASSERT_EQ(vornelfocus_autofocus_begin(&plan, &run), 0);
    EXPECT_EQ(vornelfocus::heap_request_count(), before + 1);
    EXPECT_EQ(vornelfocus::heap_live_blocks(), live + 1);
    vornelfocus_autofocus_end(run);
    EXPECT_EQ(vornelfocus::heap_live_blocks(), live);
}

// The step and the report are filled up to the host's size and no further.
TEST(Autofocus, StepFilledUpToTheSize)
{
    // The gradient run refines a broad peak: it asks for more.
    vornelfocus_autofocus_plan plan = plan_of(1000, 1400);
    plan.measure = VORNELFOCUS_MEASURE_GRADIENT;
    run_holder h(plan);
    ASSERT_EQ(h.begun, 0);
    vornelfocus_autofocus *run = h.run;
    sweep_simulator sim;
    sim.focus = 1234; // between two of the grid, a broad peak
    sim.blur = 400;
    for (const int setting : {1000, 1100, 1200, 1300, 1400}) {
        vornelfocus_autofocus_feed(run, setting, sim.capture(setting).header());
    }
    constexpr std::size_t full = sizeof(vornelfocus_autofocus_step);
    const std::vector<int> sizes = {
        static_cast<int>(offsetof(vornelfocus_autofocus_step, setting) + sizeof(int)),
        static_cast<int>(offsetof(vornelfocus_autofocus_step, best_setting)) + 2,
        static_cast<int>(offsetof(vornelfocus_autofocus_step, region)), static_cast<int>(full),
        static_cast<int>(full) + 40};
    expect_filled_up_to_the_cut(
        full, sizes,
        [&](unsigned char *record) {
            EXPECT_EQ(vornelfocus_autofocus_next(
                          run, reinterpret_cast<vornelfocus_autofocus_step *>(record)),
                      VORNELFOCUS_AUTOFOCUS_CAPTURE);
        },
        [&](int size) {
            const std::size_t held =
                static_cast<std::size_t>(size) < full ? static_cast<std::size_t>(size) : full;
            return held - held % sizeof(int);
        });
    // Too small to hold the setting: refused, and nothing written.
    for (const int size : {0, 4, 8, 11}) {
        auto record = record_buffer(full, size);
        EXPECT_EQ(vornelfocus_autofocus_next(
                      run, reinterpret_cast<vornelfocus_autofocus_step *>(record.data())),
                  VORNELFOCUS_BAD_ARGUMENT)
            << size;
        EXPECT_EQ(record[sizeof(int)], canary);
    }
    expect_filled_up_to_the_cut(
        sizeof(vornelfocus_sweep_report),
        {0, 4, 6, static_cast<int>(sizeof(vornelfocus_sweep_report))},
        [&](unsigned char *record) {
            vornelfocus_autofocus_report(run, reinterpret_cast<vornelfocus_sweep_report *>(record));
        },
        [&](int size) {
            if (size < 4) {
                return std::size_t{0};
            }
            const std::size_t held = static_cast<std::size_t>(size);
            return held - held % sizeof(int);
        });
}

// The run's judgement is cal_f_peak_report's over the captures of the grid.
TEST(Autofocus, ReportIsTheSweepReportOfItsCaptures)
{
    run_holder h(plan_of(1000, 1400));
    ASSERT_EQ(h.begun, 0);
    vornelfocus_autofocus *run = h.run;
    sweep_simulator sim;
    sim.focus = 1180;
    int settings[5], values[5];
    vornelfocus_capture_report captures[5] = {};
    for (int k = 0; k < 5; ++k) {
        settings[k] = 1000 + 100 * k;
        captures[k].size = static_cast<int>(sizeof captures[k]);
        values[k] = cal_fpal_report(0, sim.capture(settings[k]).header(), &captures[k]);
        EXPECT_EQ(vornelfocus_autofocus_feed(run, settings[k], sim.capture(settings[k]).header()),
                  values[k]);
    }
    vornelfocus_sweep_report expected{}, got{};
    expected.size = got.size = static_cast<int>(sizeof got);
    const int best = cal_f_peak_report(5, settings, values, captures, &expected);
    EXPECT_EQ(vornelfocus_autofocus_report(run, &got), best);
    EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0);
}

} // namespace

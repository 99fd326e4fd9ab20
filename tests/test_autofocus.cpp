// The autofocus run stepped as a host steps it, over simulated sweeps with a
// known focus: where it moves or why it fails, and the rules every step
// keeps (inside the travel, no setting asked twice, the same step when asked
// twice, nothing after the end).
#include "support/sweep_simulator.h"

#include "vornelfocus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace test_support;

constexpr int near_enough = 50; // a move this close to the focus is focused

struct run_case {
    const char *name;
    std::function<void(sweep_simulator &, vornelfocus_autofocus_plan &)> set_up;
    int action; // of the last step
    int ending;
    int phase_seen; // a phase some step must show, 0: none asked
};

void PrintTo(const run_case &c, std::ostream *os)
{
    *os << c.name;
}

class RunEnds : public ::testing::TestWithParam<run_case> {};

TEST_P(RunEnds, AsTheCapturesShow)
{
    const run_case &c = GetParam();
    sweep_simulator sim;
    vornelfocus_autofocus_plan plan = plan_of(1000, 1400);
    c.set_up(sim, plan);
    const run_trace t = run_over(plan, sim);
    ASSERT_EQ(t.begun, 0);
    EXPECT_EQ(t.last.action, c.action);
    EXPECT_EQ(t.last.ending, c.ending);
    EXPECT_EQ(t.last.phase, VORNELFOCUS_PHASE_DONE);
    if (c.action == VORNELFOCUS_AUTOFOCUS_MOVE) {
        EXPECT_LE(std::abs(t.last.setting - sim.focus), near_enough);
        EXPECT_NE(t.last.verdict, VORNELFOCUS_VERDICT_FAILED);
    } else {
        EXPECT_EQ(t.last.verdict, VORNELFOCUS_VERDICT_FAILED);
    }
    if (c.phase_seen != 0) {
        bool seen = false;
        for (const auto &s : t.steps) {
            seen = seen || s.phase == c.phase_seen;
        }
        EXPECT_TRUE(seen) << "phase " << c.phase_seen;
    }
    EXPECT_LE(t.last.captures,
              plan.budget == 0 ? VORNELFOCUS_AUTOFOCUS_DEFAULT_BUDGET : plan.budget);
}

const run_case run_cases[] = {
    // A steep peak is moved to from the first five; a broad one is refined
    // by a capture at its best setting first by the gradient run, moved to
    // as judged by the fixed one.
    {"FocusInsideTheFirstSweep", [](sweep_simulator &s, auto &) { s.focus = 1234; },
     VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED, 0},
    {"ABroadPeakInsideTheFirstSweep",
     [](sweep_simulator &s, auto &p) {
         s.focus = 1234;
         s.blur = 400;
         p.measure = VORNELFOCUS_MEASURE_GRADIENT;
     },
     VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED, VORNELFOCUS_PHASE_FINE},
    {"ABroadPeakTheFixedMeasureJudges",
     [](sweep_simulator &s, auto &) {
         s.focus = 1234;
         s.blur = 400;
     },
     VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED, 0},
    {"FocusBelowTheFirstSweep", [](sweep_simulator &s, auto &) { s.focus = 820; },
     VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED, VORNELFOCUS_PHASE_EXTEND},
    {"FocusAboveTheFirstSweep", [](sweep_simulator &s, auto &) { s.focus = 1660; },
     VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED, VORNELFOCUS_PHASE_EXTEND},
    {"NoisyCaptures",
     [](sweep_simulator &s, auto &) {
         s.focus = 1111;
         s.noise = 300;
     },
     VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED, 0},
    {"FocusBeyondTheEndOfTheTravel",
     [](sweep_simulator &s, auto &p) {
         s.focus = 1900;
         p.highest = 1600;
     },
     VORNELFOCUS_AUTOFOCUS_FAILED, VORNELFOCUS_ENDING_TRAVEL, VORNELFOCUS_PHASE_EXTEND},
    // The focus between the last setting inside and the travel's end: the
    // run looks there before it answers travel.
    {"FocusBetweenTheLastSettingAndTheHighestEnd",
     [](sweep_simulator &s, auto &p) {
         s.focus = 1960;
         p.first = 1500;
         p.last = 1900;
         p.highest = 2000;
     },
     VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED, VORNELFOCUS_PHASE_EXTEND},
    // ... and where the motor's step is too coarse to look between them.
    {"FocusBetweenTheLastSettingAndTheEndAtACoarseResolution",
     [](sweep_simulator &s, auto &p) {
         s.focus = 1960;
         p.first = 1500;
         p.last = 1900;
         p.highest = 2000;
         p.resolution = 100;
     },
     VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED, VORNELFOCUS_PHASE_EXTEND},
    {"FocusBetweenTheFirstSettingAndTheLowestEnd",
     [](sweep_simulator &s, auto &p) {
         s.focus = 540;
         p.first = 600;
         p.last = 1000;
         p.lowest = 500;
     },
     VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED, VORNELFOCUS_PHASE_EXTEND},
    // A peak too weak to call clear, found again at the same place by a
    // grid twice as wide: the gradient run refines there rather than give
    // up; the fixed run moves on no weak peak.
    {"AWeakPeakTheWiderGridFindsAgain",
     [](sweep_simulator &s, auto &p) {
         s.focus = 1190;
         s.blur = 1400;
         s.noise = 200;
         p.measure = VORNELFOCUS_MEASURE_GRADIENT;
     },
     VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED, VORNELFOCUS_PHASE_WIDEN},
    {"AWeakPeakOfTheFixedMeasure",
     [](sweep_simulator &s, auto &) {
         s.focus = 1190;
         s.blur = 1400;
         s.noise = 200;
     },
     VORNELFOCUS_AUTOFOCUS_FAILED, VORNELFOCUS_ENDING_NO_PEAK, VORNELFOCUS_PHASE_WIDEN},
    // The focus midway between the first two settings: the top is flat
    // between them, and the run looks there before it calls the one below
    // the edge of a plateau.
    {"AFlatTopBetweenTheFirstTwoSettings", [](sweep_simulator &s, auto &) { s.focus = 1051; },
     VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED, VORNELFOCUS_PHASE_FINE},
    // A top as broad as the grid's step, level from the peak to the first
    // setting: the run looks a step beyond before it calls it a plateau.
    {"ABroadTopLevelToTheFirstSetting",
     [](sweep_simulator &s, auto &p) {
         s.focus = 1051;
         s.blur = 600;
         p.measure = VORNELFOCUS_MEASURE_GRADIENT;
     },
     VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED, VORNELFOCUS_PHASE_FINE},
    // A travel so short that the first five span it: the values stay too
    // flat to call a peak, the wider grid can add no more than the end,
    // and both fall away from the same best on both sides.
    {"ABroadTopOverAShortTravel",
     [](sweep_simulator &s, auto &p) {
         s.focus = 998;
         s.blur = 200;
         p = plan_of(963, 1035, 963, 1038);
         p.measure = VORNELFOCUS_MEASURE_GRADIENT;
     },
     VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED, VORNELFOCUS_PHASE_WIDEN},
    // Values that rise to a plateau and stay level: its edge is no peak.
    {"ValuesLevelAboveTheirRise",
     [](sweep_simulator &s, auto &) {
         s.focus = 1100;
         s.level_above = true;
         s.noise = 40;
     },
     VORNELFOCUS_AUTOFOCUS_FAILED, VORNELFOCUS_ENDING_NO_PEAK, 0},
    {"FlatCaptures",
     [](sweep_simulator &s, auto &) {
         s.contrast = 0;
         s.noise = 40;
     },
     VORNELFOCUS_AUTOFOCUS_FAILED, VORNELFOCUS_ENDING_NO_DETAIL, 0},
    {"DarkCapturesTheExposureRaised",
     [](sweep_simulator &s, auto &) {
         s.level = 150;
         s.contrast = 8;
         s.noise = 30;
     },
     VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED, VORNELFOCUS_PHASE_EXPOSURE},
    {"DarkNoiseTheExposureFixed",
     [](sweep_simulator &s, auto &p) {
         s.level = 150;
         s.contrast = 1;
         s.noise = 30;
         p.exposure_fixed = 1;
     },
     VORNELFOCUS_AUTOFOCUS_FAILED, VORNELFOCUS_ENDING_EXPOSURE, 0},
    // With no more light to ask for, a clear dark peak stands.
    {"DarkDetailTheExposureFixed",
     [](sweep_simulator &s, auto &p) {
         s.level = 150;
         s.contrast = 8;
         s.noise = 30;
         p.exposure_fixed = 1;
     },
     VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED, 0},
    // Raised until they are no longer dark, the captures show detail barely
    // above their noise: a peak among them is not moved to.
    {"DarkNoiseRaisedOutOfTheDark",
     [](sweep_simulator &s, auto &) {
         s.level = 150;
         s.contrast = 1;
         s.noise = 100;
     },
     VORNELFOCUS_AUTOFOCUS_FAILED, VORNELFOCUS_ENDING_EXPOSURE, VORNELFOCUS_PHASE_EXPOSURE},
    {"DarkCapturesTheBoundBelowWhatTheyNeed",
     [](sweep_simulator &s, auto &p) {
         s.level = 100;
         s.contrast = 1;
         s.noise = 30;
         p.exposure_highest_permille = 2000;
     },
     VORNELFOCUS_AUTOFOCUS_FAILED, VORNELFOCUS_ENDING_EXPOSURE, VORNELFOCUS_PHASE_EXPOSURE},
    {"ClippedCapturesTheExposureLowered",
     [](sweep_simulator &s, auto &) {
         s.level = 200000;
         s.contrast = 80000;
     },
     VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED, VORNELFOCUS_PHASE_EXPOSURE},
    {"ABudgetTooSmallForTheWayToTheFocus",
     [](sweep_simulator &s, auto &p) {
         s.focus = 2400;
         p.budget = 8;
     },
     VORNELFOCUS_AUTOFOCUS_FAILED, VORNELFOCUS_ENDING_BUDGET, VORNELFOCUS_PHASE_EXTEND},
};

INSTANTIATE_TEST_SUITE_P(Autofocus, RunEnds, ::testing::ValuesIn(run_cases),
                         [](const auto &tc) { return std::string(tc.param.name); });

// The fixed run moves to a steep clear peak as the five judged place it,
// with no capture more at its top, where the gradient run takes one. A
// clear peak of low confidence (a broad one, or ends nearly as high as the
// top) it checks by one capture at its best setting, and moves only where
// that capture comes out no lower than the judgement's confidence allows;
// one a wider grid found, it refines at half that grid's step once more.
struct clear_peak_case {
    const char *name;
    int measure;
    double blur;          // 0: the scripted detail below, the same at every setting
    double refine_detail; // scripted: the detail away from the five settings
    int action;
    int captures;
    int verdict = -1;   // of the move; -1: clear, or doubtful once refined past six
    int lands_near = 0; // scripted: the move lies within 25 of this (0: 1100 to 1200)
};

TEST(Autofocus, AClearPeakIsMovedToAsFarAsItsConfidenceHolds)
{
    // Scripted: five settings 1000 to 1400, the top at 1200, the end at 1000
    // nearly as high (confidence 37 per mille), the end at 1400 far below;
    // the capture at the best setting, between 1100 and 1200, as the case
    // gives it.
    const double scripted[] = {7700, 7900, 8000, 6000, 5000};
    const int sim_focus = 1234;
    const clear_peak_case cases[] = {
        {"steep, fixed", VORNELFOCUS_MEASURE_FIXED, 150, 0, VORNELFOCUS_AUTOFOCUS_MOVE, 5},
        {"steep, gradient", VORNELFOCUS_MEASURE_GRADIENT, 150, 0, VORNELFOCUS_AUTOFOCUS_MOVE, 6},
        {"broad, fixed", VORNELFOCUS_MEASURE_FIXED, 400, 0, VORNELFOCUS_AUTOFOCUS_MOVE, 6},
        {"broad, gradient", VORNELFOCUS_MEASURE_GRADIENT, 400, 0, VORNELFOCUS_AUTOFOCUS_MOVE, 6},
        // Too broad for the first five to show a peak: the wider grid's (at
        // twice the step) is checked, then refined at half its step.
        {"broad past the first grid, fixed", VORNELFOCUS_MEASURE_FIXED, 1000, 0,
         VORNELFOCUS_AUTOFOCUS_MOVE, 13},
        {"a top the capture there confirms", VORNELFOCUS_MEASURE_FIXED, 0, 8100,
         VORNELFOCUS_AUTOFOCUS_MOVE, 6},
        {"a top the capture there falls below", VORNELFOCUS_MEASURE_FIXED, 0, 7000,
         VORNELFOCUS_AUTOFOCUS_FAILED, 6},
        // The gradient run's capture there falls below half the peak: the
        // top is narrower than the step, and the run refines at half the
        // step around the best (and on the doubt that leaves, twice more)
        // before it moves to the top.
        {"a top the capture there falls far below, gradient", VORNELFOCUS_MEASURE_GRADIENT, 0, 3000,
         VORNELFOCUS_AUTOFOCUS_MOVE, 12, VORNELFOCUS_VERDICT_CLEAR, 1200},
    };
    for (const clear_peak_case &c : cases) {
        SCOPED_TRACE(c.name);
        vornelfocus_autofocus_plan plan = plan_of(1000, 1400);
        plan.measure = c.measure;
        run_holder run(plan);
        ASSERT_EQ(run.begun, 0);
        vornelfocus_autofocus_step step = run.next();
        for (int guard = 0; guard < 40 && step.action == VORNELFOCUS_AUTOFOCUS_CAPTURE; ++guard) {
            sweep_simulator sim;
            sim.focus = sim_focus;
            sim.blur = c.blur;
            if (c.blur == 0) {
                // The same detail at every setting, as scripted for this one.
                sim.blur = 1e12;
                const int k = (step.setting - 1000) / 100;
                const bool of_five = step.setting % 100 == 0 && k >= 0 && k < 5;
                sim.contrast = of_five ? scripted[k] : c.refine_detail;
            }
            const image48 image = sim.capture(step.setting, step.exposure_permille);
            vornelfocus_autofocus_feed(run.run, step.setting, image.header());
            step = run.next();
        }
        EXPECT_EQ(step.action, c.action);
        EXPECT_EQ(step.captures, c.captures);
        if (c.action == VORNELFOCUS_AUTOFOCUS_MOVE) {
            // Refined at half the wider grid's step, the top lies among
            // settings close together: no longer clear, not failed.
            const int refined =
                c.captures > 6 ? VORNELFOCUS_VERDICT_DOUBTFUL : VORNELFOCUS_VERDICT_CLEAR;
            EXPECT_EQ(step.verdict, c.verdict >= 0 ? c.verdict : refined);
            if (c.lands_near != 0) {
                EXPECT_LE(std::abs(step.setting - c.lands_near), 25);
            } else if (c.blur == 0) {
                // Between the top and its higher neighbour, where the capture
                // confirmed the top.
                EXPECT_GE(step.setting, 1100);
                EXPECT_LE(step.setting, 1200);
            } else {
                EXPECT_LE(std::abs(step.setting - sim_focus), near_enough);
            }
        } else {
            EXPECT_EQ(step.ending, VORNELFOCUS_ENDING_NO_PEAK);
        }
    }
}

// Every capture asked lies inside the travel, never twice at one exposure
// and region, and a run that ends near a travel's end reports its ranges
// inside it too.
TEST(Autofocus, AsksInsideTheTravelAndNeverTwice)
{
    for (const int focus : {40, 300, 1234, 1580, 1990}) {
        SCOPED_TRACE("focus " + std::to_string(focus));
        sweep_simulator sim;
        sim.focus = focus;
        const auto plan = plan_of(1000, 1400, 0, 2000);
        const run_trace t = run_over(plan, sim);
        std::set<std::tuple<int, int, int>> asked;
        for (const auto &s : t.steps) {
            EXPECT_GE(s.next_from, 0);
            EXPECT_LE(s.next_to, 2000);
            if (s.action != VORNELFOCUS_AUTOFOCUS_CAPTURE) {
                continue;
            }
            EXPECT_GE(s.setting, 0);
            EXPECT_LE(s.setting, 2000);
            EXPECT_TRUE(asked.insert({s.setting, s.exposure_permille, s.region.top}).second)
                << "asked twice: " << s.setting;
        }
    }
}

// With a resolution, no setting is asked within it of one already had at
// the same exposure and region (a replay would answer both by one capture).
TEST(Autofocus, AsksNothingWithinTheResolutionOfACaptureHad)
{
    for (const int resolution : {10, 30, 60}) {
        for (const int focus : {1037, 1234, 1290, 1375, 1580}) {
            SCOPED_TRACE("resolution " + std::to_string(resolution) + " focus " +
                         std::to_string(focus));
            sweep_simulator sim;
            sim.focus = focus;
            auto plan = plan_of(1000, 1400);
            plan.resolution = resolution;
            const run_trace t = run_over(plan, sim);
            EXPECT_EQ(t.last.action, VORNELFOCUS_AUTOFOCUS_MOVE);
            std::vector<vornelfocus_autofocus_step> asked;
            for (const auto &s : t.steps) {
                if (s.action != VORNELFOCUS_AUTOFOCUS_CAPTURE) {
                    continue;
                }
                for (const auto &a : asked) {
                    if (a.exposure_permille == s.exposure_permille &&
                        a.region.top == s.region.top) {
                        EXPECT_GE(std::abs(a.setting - s.setting), resolution)
                            << a.setting << " then " << s.setting;
                    }
                }
                asked.push_back(s);
            }
        }
    }
}

bool same_step(const vornelfocus_autofocus_step &a, const vornelfocus_autofocus_step &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Asking again before feeding answers the same step, at every point of a
// run and after its end.
TEST(Autofocus, AskingTwiceGivesTheSameStep)
{
    sweep_simulator sim;
    sim.focus = 1580;
    run_holder h(plan_of(1000, 1400));
    for (int k = 0; k < 40; ++k) {
        const auto first = h.next();
        const auto again = h.next();
        EXPECT_TRUE(same_step(first, again)) << "step " << k;
        if (first.action != VORNELFOCUS_AUTOFOCUS_CAPTURE) {
            break;
        }
        vornelfocus_autofocus_feed(h.run, first.setting,
                                   sim.capture(first.setting, first.exposure_permille).header());
    }
}

// Captures the host feeds unasked join the judgement: a settings the run
// would ask are not asked again, and feed answers their values.
TEST(Autofocus, TakesCapturesItDidNotAskFor)
{
    sweep_simulator sim;
    sim.focus = 1234;
    run_holder h(plan_of(1000, 1400));
    for (const int setting : {1100, 1200, 1250}) {
        EXPECT_EQ(vornelfocus_autofocus_feed(h.run, setting, sim.capture(setting).header()),
                  cal_fpal(0, sim.capture(setting).header()));
    }
    int captures = 0;
    for (;;) {
        const auto step = h.next();
        if (step.action != VORNELFOCUS_AUTOFOCUS_CAPTURE) {
            EXPECT_EQ(step.action, VORNELFOCUS_AUTOFOCUS_MOVE);
            EXPECT_LE(std::abs(step.setting - sim.focus), near_enough);
            break;
        }
        EXPECT_NE(step.setting, 1100);
        EXPECT_NE(step.setting, 1200);
        EXPECT_NE(step.setting, 1250);
        vornelfocus_autofocus_feed(h.run, step.setting, sim.capture(step.setting).header());
        ++captures;
    }
    EXPECT_LE(captures, 5);
}

// After the end: feed refuses, next and report answer the end again.
TEST(Autofocus, FeedAfterTheEndIsRefused)
{
    sweep_simulator sim;
    run_holder h(plan_of(1000, 1400));
    vornelfocus_autofocus_step step;
    while ((step = h.next()).action == VORNELFOCUS_AUTOFOCUS_CAPTURE) {
        vornelfocus_autofocus_feed(h.run, step.setting, sim.capture(step.setting).header());
    }
    const int captures = step.captures;
    EXPECT_EQ(vornelfocus_autofocus_feed(h.run, 1200, sim.capture(1200).header()),
              VORNELFOCUS_RUN_OVER);
    const auto again = h.next();
    EXPECT_TRUE(same_step(step, again));
    EXPECT_EQ(again.captures, captures);
}

// A run that holds all its budget refuses more, even unasked.
TEST(Autofocus, FeedBeyondTheBudgetIsRefused)
{
    sweep_simulator sim;
    auto plan = plan_of(1000, 1400);
    plan.budget = 5;
    run_holder h(plan);
    for (int k = 0; k < 5; ++k) {
        EXPECT_GE(
            vornelfocus_autofocus_feed(h.run, 900 + 10 * k, sim.capture(900 + 10 * k).header()), 0);
    }
    EXPECT_EQ(vornelfocus_autofocus_feed(h.run, 1300, sim.capture(1300).header()),
              VORNELFOCUS_RUN_OVER);
}

// Detail only below the first rows: the run finds it in the captures it
// has (no capture more than a run that measures there from the start), and
// says where it measured.
TEST(Autofocus, FindsTheRowsThatHoldDetail)
{
    sweep_simulator sim;
    sim.focus = 1234;
    sim.height = 256;
    sim.flat_rows = 150;
    sim.noise = 40;
    const run_trace searched = run_over(plan_of(1000, 1400), sim);
    ASSERT_EQ(searched.last.action, VORNELFOCUS_AUTOFOCUS_MOVE);
    EXPECT_LE(std::abs(searched.last.setting - sim.focus), near_enough);
    EXPECT_GE(searched.last.region.top, sim.flat_rows - VORNELFOCUS_MEASURED_ROWS / 2);
    EXPECT_EQ(searched.last.region.height, VORNELFOCUS_MEASURED_ROWS);

    auto plan = plan_of(1000, 1400);
    plan.region = vornelfocus_region{0, 156, 256, 100};
    const run_trace told = run_over(plan, sim);
    EXPECT_EQ(told.last.action, VORNELFOCUS_AUTOFOCUS_MOVE);
    EXPECT_EQ(told.last.region.top, 156);
    EXPECT_EQ(searched.last.captures, told.last.captures);
    EXPECT_EQ(searched.last.setting, told.last.setting);

    // Black rows over the subject: they are dark, the rows below are lit;
    // the run measures those rather than raise the exposure.
    sweep_simulator black = sim;
    black.flat_level = 0;
    for (const int measure : {VORNELFOCUS_MEASURE_FIXED, VORNELFOCUS_MEASURE_GRADIENT}) {
        SCOPED_TRACE("measure " + std::to_string(measure));
        plan = plan_of(1000, 1400);
        plan.measure = measure;
        const run_trace dark = run_over(plan, black);
        ASSERT_EQ(dark.last.action, VORNELFOCUS_AUTOFOCUS_MOVE);
        EXPECT_LE(std::abs(dark.last.setting - sim.focus), near_enough);
        for (const auto &s : dark.steps) {
            EXPECT_EQ(s.exposure_permille, 1000);
        }
    }

    // The whole frame flat: no part holds detail.
    sim.contrast = 0;
    const run_trace flat = run_over(plan_of(1000, 1400), sim);
    EXPECT_EQ(flat.last.action, VORNELFOCUS_AUTOFOCUS_FAILED);
    EXPECT_EQ(flat.last.ending, VORNELFOCUS_ENDING_NO_DETAIL);
    EXPECT_EQ(flat.last.cause, VORNELFOCUS_WARN_NO_DETAIL);
}

// The exposure stays within the plan's bounds, and at 1000 when the host
// cannot change it.
TEST(Autofocus, ExposureWithinItsBounds)
{
    struct bound_case {
        double level;
        int fixed;
        int lowest, highest; // the plan's, 0: default
        int expected_low, expected_high;
    };
    const bound_case cases[] = {
        {100, 0, 0, 0, 1000, 16000}, {100, 0, 0, 3000, 1000, 3000},  {100, 1, 0, 0, 1000, 1000},
        {400000, 0, 0, 0, 62, 1000}, {400000, 0, 500, 0, 500, 1000}, {400000, 1, 0, 0, 1000, 1000},
    };
    for (const bound_case &c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " fixed " + std::to_string(c.fixed));
        sweep_simulator sim;
        sim.level = c.level;
        sim.contrast = c.level / 40;
        sim.noise = 30;
        auto plan = plan_of(1000, 1400);
        plan.exposure_fixed = c.fixed;
        plan.exposure_lowest_permille = c.lowest;
        plan.exposure_highest_permille = c.highest;
        const run_trace t = run_over(plan, sim);
        int low = 1000, high = 1000;
        for (const auto &s : t.steps) {
            low = std::min(low, s.exposure_permille);
            high = std::max(high, s.exposure_permille);
        }
        EXPECT_EQ(low, c.expected_low);
        EXPECT_EQ(high, c.expected_high);
    }
}

} // namespace

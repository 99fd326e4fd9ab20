// The peers' plain loop and the placing of the loop runs: the loop walks
// toward a peak beyond its first range, stops at the travel and at its
// budget, asks each setting once and never outside the travel; every run's
// first range lies within the travel; and the 95th percentile of the
// tables takes the right rank.
#include "plain_loop.h"
#include "simulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <string>

namespace {

using vfeval::plain_loop;
using vfeval::run_geometry;

constexpr int parabola = 1;

struct loop_case {
    std::string name;
    int top;                     // where the curve peaks
    int lowest, highest, budget; // the travel and the budget
    int setting;                 // the answer expected, give or take `tolerance`
    int tolerance;
    int captures;
};

void PrintTo(const loop_case &c, std::ostream *out)
{
    *out << c.name;
}

class PlainLoop : public testing::TestWithParam<loop_case> {};

TEST_P(PlainLoop, WalksToThePeakWithinTheTravelAndTheBudget)
{
    const loop_case &c = GetParam();
    run_geometry g;
    g.first = 1000;
    g.step = 100;
    g.lowest = c.lowest;
    g.highest = c.highest;
    std::map<int, int> asked;
    const auto value = [&](int setting) {
        ++asked[setting];
        const double u = (setting - c.top) / 150.0;
        return 1000.0 / (1 + u * u);
    };
    const vfeval::plain_outcome out = plain_loop(value, g, parabola, c.budget);
    EXPECT_NEAR(out.setting, c.setting, c.tolerance);
    EXPECT_EQ(out.captures, c.captures);
    EXPECT_EQ(static_cast<int>(asked.size()), out.captures);
    for (const auto &[setting, times] : asked) {
        EXPECT_EQ(times, 1) << setting;
        EXPECT_TRUE(g.reaches(setting)) << setting;
    }
}

// The first range is 1000 to 1400 at a step of 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainLoop,
    testing::Values(loop_case{"peak inside the first range", 1234, 0, 3000, 30, 1234, 15, 5},
                    // 1500, 1600, 1700, 1800: the highest at 1700, inside.
                    loop_case{"peak 330 above the range", 1730, 0, 3000, 30, 1730, 15, 9},
                    // 900, 800, 700: the highest at 800.
                    loop_case{"peak 230 below the range", 770, 0, 3000, 30, 770, 15, 8},
                    // Stops at 1600, the highest at the end of what it has.
                    loop_case{"peak beyond the travel", 2000, 0, 1650, 30, 1600, 0, 7},
                    loop_case{"budget spent", 2500, 0, 3000, 7, 1600, 0, 7},
                    // 1000, 1100, 1200 only: fewer than five, no fit.
                    loop_case{"travel narrower than five steps", 1150, 950, 1250, 30, 1100, 0, 3}),
    [](const testing::TestParamInfo<loop_case> &param) {
        std::string name;
        for (const char ch : param.param.name)
            if (std::isalnum(static_cast<unsigned char>(ch)))
                name += ch;
        return name;
    });

TEST(LoopRuns, FirstRangeAndFocusLieWithinTheTravel)
{
    vfeval::random_stream r(7);
    for (int beyond_thirds = 0; beyond_thirds <= 3; ++beyond_thirds)
        for (const bool short_travel : {false, true})
            for (int i = 0; i < 2000; ++i) {
                const run_geometry g = vfeval::draw_geometry(beyond_thirds, short_travel, r);
                ASSERT_GE(g.step, 1);
                ASSERT_TRUE(g.reaches(g.first) && g.reaches(g.last()))
                    << g.first << " to " << g.last() << " in " << g.lowest << " to " << g.highest;
                ASSERT_TRUE(g.reaches(g.truth));
                if (beyond_thirds == 0 && !short_travel) {
                    ASSERT_TRUE(g.truth > g.first && g.truth < g.last());
                }
            }
}

TEST(Percentile, TakesTheElementAtRankCeilingOf95PerCent)
{
    const struct {
        int count, expected; // the values count, count - 1, ... 1
    } cases[] = {{0, 0}, {1, 1}, {20, 19}, {100, 95}, {101, 96}};
    for (const auto &c : cases) {
        std::vector<int> values;
        for (int v = c.count; v >= 1; --v)
            values.push_back(v);
        EXPECT_EQ(vfeval::percentile_95(&values), c.expected) << c.count;
    }
}

} // namespace

// cal_f_peak: the focus setting of best focus from five samples.
#include "support/focus_peak_cases.h"

#include "vornelfocus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>

namespace {

using test_support::peak;
using test_support::peak_case;
using test_support::sample;
using test_support::samples;

// Runs the shared table of sample sets through peak and compares exactly, so the rounding of each
// answer is pinned too.
class FocusPeak : public ::testing::TestWithParam<peak_case> {};

TEST_P(FocusPeak, Matches)
{
    EXPECT_EQ(peak(GetParam().in), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Samples, FocusPeak, ::testing::ValuesIn(test_support::focus_peak_cases()),
                         [](const auto &tc) { return tc.param.name; });

// The order of the arguments never changes the answer for distinct positions.
TEST(FocusPeakOrder, EveryArgumentOrderGivesTheSameAnswer)
{
    // The second sweep is the first moved down by 40, yet its answer is -18, not 21 - 40 = -19.
    // That fits a fraction cut toward zero: a peak between 21 and 22 moves to between -19 and -18.
    for (const auto &[base, expected] :
         {std::pair<samples, int>{{{{0, 10}, {10, 50}, {20, 90}, {30, 60}, {40, 20}}}, 21},
          std::pair<samples, int>{{{{-40, 10}, {-30, 50}, {-20, 90}, {-10, 60}, {0, 20}}}, -18}}) {
        // Must start ascending: next_permutation returns false on wrapping to sorted order, so a
        // later start would skip some of the 120 orders.
        std::array<int, 5> order = {0, 1, 2, 3, 4};
        do {
            samples s;
            for (int i = 0; i < 5; ++i) {
                s[static_cast<std::size_t>(i)] =
                    base[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
            }
            ASSERT_EQ(peak(s), expected);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

} // namespace

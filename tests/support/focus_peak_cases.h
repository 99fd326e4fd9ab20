// The samples of cal_f_peak's own tests, with the setting each set must
// give: the table that the tests of cal_f_peak and of cal_f_peak_report
// share.
#ifndef VORNELFOCUS_TEST_FOCUS_PEAK_CASES_H
#define VORNELFOCUS_TEST_FOCUS_PEAK_CASES_H

#include "vornelfocus.h"

#include <array>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

namespace test_support {

// One measurement: the value found at a position. Values of -9999 and below count as unusable,
// while -9998 is still usable, as the first two cases show.
struct sample {
    int position;
    int value;
};

using samples = std::array<sample, 5>;

// Passes the samples in the order in which they stand in the array, without sorting, so the
// shuffled cases test the ordering done by cal_f_peak.
inline int peak(const samples &s)
{
    return cal_f_peak(s[0].position, s[0].value, s[1].position, s[1].value, s[2].position,
                      s[2].value, s[3].position, s[3].value, s[4].position, s[4].value);
}

struct peak_case {
    std::string name;
    samples in;
    int expected;
};

// GoogleTest finds this overload through the namespace of peak_case, so it must stay in that
// namespace. Failures then show the case name instead of raw bytes.
inline void PrintTo(const peak_case &c, std::ostream *os)
{
    *os << c.name;
}

// The values 10, 50, 90, 60, 20 come back at shifted positions to pin down the rounding. At 0 to
// 40 the answer is 21 and a fraction, cut to 21. At -40 to 0 it is -18 and a fraction, cut toward
// zero to -18, which is why the case at INT_MIN expects + 22 and the one at INT_MAX - 40 expects
// 21 above its start. Equal greatest values go to the lowest position, not to the first argument.
inline std::vector<peak_case> focus_peak_cases()
{
    return {
        peak_case{"AllUnusable",
                  {{{0, -9999}, {10, -10000}, {20, INT_MIN}, {30, -9999}, {40, -9999}}},
                  VORNELFOCUS_NO_PEAK},
        peak_case{"AllMinus9998TakesLowestPosition",
                  {{{30, -9998}, {10, -9998}, {40, -9998}, {20, -9998}, {0, -9998}}},
                  0},
        peak_case{"PeakAtLowestPosition", {{{10, 5}, {20, 4}, {30, 3}, {40, 2}, {0, 9}}}, 0},
        peak_case{"PeakAtHighestPosition", {{{0, 1}, {10, 2}, {20, 3}, {30, 4}, {40, 5}}}, 40},
        peak_case{
            "EqualGreatestValuesFirstWins", {{{20, 7}, {40, 7}, {10, 1}, {0, 7}, {30, 2}}}, 0},
        peak_case{"Interpolated", {{{0, 10}, {10, 50}, {20, 90}, {30, 60}, {40, 20}}}, 21},
        peak_case{"NegativePositionsTruncateTowardZero",
                  {{{-40, 10}, {-30, 50}, {-20, 90}, {-10, 60}, {0, 20}}},
                  -18},
        peak_case{"EqualEndsNothingBelow", {{{0, 5}, {10, 9}, {20, 9}, {30, 9}, {40, 5}}}, 17},
        peak_case{"UnusableValuesInTheChords",
                  {{{0, -9999}, {10, -9999}, {20, 5}, {30, -9999}, {40, -9999}}},
                  20},
        peak_case{
            "EqualPositionsKeepArgumentOrder", {{{10, 3}, {10, 8}, {20, 5}, {0, 1}, {30, 2}}}, 16},
        peak_case{"EqualPositionsOtherOrder", {{{10, 8}, {10, 3}, {20, 5}, {0, 1}, {30, 2}}}, 10},
        peak_case{"LeftNeighbourHigher", {{{0, 20}, {10, 60}, {20, 90}, {30, 50}, {40, 10}}}, 18},
        // Positions near the ends of the 32-bit range: the answer lies
        // between the smallest and largest position.
        peak_case{"ExtremePositionsSymmetric",
                  {{{INT_MIN, 10}, {-1000000000, 50}, {0, 90}, {1000000000, 50}, {INT_MAX, 10}}},
                  0},
        peak_case{"ExtremePositionsHigh",
                  {{{INT_MAX - 40, 10},
                    {INT_MAX - 30, 50},
                    {INT_MAX - 20, 90},
                    {INT_MAX - 10, 60},
                    {INT_MAX, 20}}},
                  INT_MAX - 19},
        peak_case{"ExtremePositionsLow",
                  {{{INT_MIN, 10},
                    {INT_MIN + 10, 50},
                    {INT_MIN + 20, 90},
                    {INT_MIN + 30, 60},
                    {INT_MIN + 40, 20}}},
                  INT_MIN + 22},
        peak_case{"ExtremeValues",
                  {{{0, INT_MIN}, {10, INT_MAX}, {20, INT_MAX}, {30, 0}, {40, INT_MIN}}},
                  17}};
}

} // namespace test_support

#endif

// The peers' curve fits: each finds the top of the curve it is made for
// exactly (to the rounding of the answer), answers an end for a peak at an
// end, and stays within the sweep whatever the values.
#include "peers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace {

using vfeval::fit_answer;

constexpr int settings[5] = {1000, 1100, 1200, 1300, 1400};
constexpr int top = 1234;

enum fit {
    chords,
    parabola,
    gaussian,
    quartic,
    hyperbola
};

struct curve_case {
    std::string name;
    int fit;
    std::function<double(double)> curve;
    int answer;
    int tolerance;
};

// Named by its case in the test's own output.
void PrintTo(const curve_case &c, std::ostream *out)
{
    *out << c.name;
}

class FitOfItsOwnCurve : public ::testing::TestWithParam<curve_case> {};

TEST_P(FitOfItsOwnCurve, FindsItsTop)
{
    const curve_case &c = GetParam();
    double values[5];
    for (int i = 0; i < 5; ++i)
        values[i] = c.curve(settings[i]);
    EXPECT_NEAR(fit_answer(c.fit, settings, values), c.answer, c.tolerance);
}

double gap(double x)
{
    return x - top;
}

INSTANTIATE_TEST_SUITE_P(
    Fits, FitOfItsOwnCurve,
    ::testing::Values(
        curve_case{"Parabola", parabola, [](double x) { return 1e6 - gap(x) * gap(x); }, top, 0},
        curve_case{"Gaussian", gaussian,
                   [](double x) { return 5000 * std::exp(-gap(x) * gap(x) / (2 * 150.0 * 150.0)); },
                   top, 0},
        // With five samples the least-squares quartic passes through them.
        curve_case{"Quartic", quartic,
                   [](double x) {
                       const double u = gap(x) / 100;
                       return 1000 - u * u * u * u - 3 * u * u;
                   },
                   top, 0},
        // The V-curve: the blur (1 / value) grows as a hyperbola.
        curve_case{"Hyperbola", hyperbola,
                   [](double x) { return 1e4 / std::sqrt(0.01 * gap(x) * gap(x) + 25); }, top, 0},
        // cal_f_peak's chords on a symmetric peak land within a few
        // settings of its top.
        curve_case{"ChordsOnGaussian", chords,
                   [](double x) { return 5000 * std::exp(-gap(x) * gap(x) / (2 * 150.0 * 150.0)); },
                   top, 12},
        curve_case{"RisingToTheEndChords", chords, [](double x) { return x; }, 1400, 0},
        curve_case{"RisingToTheEndParabola", parabola, [](double x) { return x; }, 1400, 0},
        curve_case{"FallingFromTheStartGaussian", gaussian, [](double x) { return 5000 - x; }, 1000,
                   0}),
    [](const ::testing::TestParamInfo<curve_case> &param) { return param.param.name; });

TEST(FitOutOfItsDepth, StaysWithinTheSweep)
{
    const double cases[][5] = {
        {7, 7, 7, 7, 7},       // nothing to fit
        {0, 0, 0, 0, 0},       // no value at all
        {-5, 3, -2, 8, -9},    // negative values: no logarithm, no reciprocal
        {1, 100, 1, 100, 1},   // two peaks
        {100, 1, 100, 1, 100}, // a valley
        {1, 2, 4, 8, 1e9},     // a spike at the end
    };
    for (const auto &values : cases)
        for (int f = 0; f < vfeval::fit_count; ++f) {
            const int answer = fit_answer(f, settings, values);
            EXPECT_GE(answer, settings[0]) << "fit " << f;
            EXPECT_LE(answer, settings[4]) << "fit " << f;
        }
}

} // namespace

// The curve fits of the peers, through the five samples of a sweep in
// setting order. Each answers within the sampled settings, as a host that
// moves only where it has looked would; a peak at an end is that end, as
// with cal_f_peak.
#include "peers.h"

#include "vornelfocus.h"

#include <algorithm>
#include <cmath>

namespace vfeval {

namespace {

enum fit {
    chords,    // cal_f_peak
    parabola,  // through the peak and its neighbours
    gaussian,  // a parabola of the logarithms
    quartic,   // least squares through all five (with five, it passes through them)
    hyperbola, // the V-curve: 1 / value as sqrt(a (x - c)^2 + b), least squares
};

int highest(const double values[5])
{
    int k = 0;
    for (int i = 1; i < 5; ++i)
        if (values[i] > values[k])
            k = i;
    return k;
}

int clamp_answer(double x, const int settings[5])
{
    if (!std::isfinite(x))
        return settings[2];
    return static_cast<int>(std::lround(std::clamp(x, double(settings[0]), double(settings[4]))));
}

// The vertex of the parabola through three points, the middle one the
// highest; the middle one itself when they lie in a line.
double vertex(double x0, double y0, double x1, double y1, double x2, double y2)
{
    const double numerator = (x1 - x0) * (x1 - x0) * (y1 - y2) - (x1 - x2) * (x1 - x2) * (y1 - y0);
    const double denominator = (x1 - x0) * (y1 - y2) - (x1 - x2) * (y1 - y0);
    return denominator == 0 ? x1 : x1 - 0.5 * numerator / denominator;
}

// Solves the n x n system a x = b (n at most 5) by Gaussian elimination with
// partial pivoting; false when it is singular.
bool solve(int n, double a[5][5], double b[5], double x[5])
{
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        if (a[pivot][c] == 0)
            return false;
        std::swap(b[c], b[pivot]);
        for (int k = 0; k < n; ++k)
            std::swap(a[c][k], a[pivot][k]);
        for (int r = c + 1; r < n; ++r) {
            const double f = a[r][c] / a[c][c];
            for (int k = c; k < n; ++k)
                a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    for (int r = n - 1; r >= 0; --r) {
        double s = b[r];
        for (int k = r + 1; k < n; ++k)
            s -= a[r][k] * x[k];
        x[r] = s / a[r][r];
    }
    return true;
}

// Least squares of a polynomial of `degree` through the five samples, in
// settings taken from the middle one and scaled to the half width.
bool fit_polynomial(int degree, const int settings[5], const double values[5], double centre,
                    double scale, double coefficients[5])
{
    const int n = degree + 1;
    double a[5][5] = {}, b[5] = {};
    for (int i = 0; i < 5; ++i) {
        const double u = (settings[i] - centre) / scale;
        double powers[9];
        powers[0] = 1;
        for (int p = 1; p < 9; ++p)
            powers[p] = powers[p - 1] * u;
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c)
                a[r][c] += powers[r + c];
            b[r] += powers[r] * values[i];
        }
    }
    return solve(n, a, b, coefficients);
}

} // namespace

const char *fit_name(int fit)
{
    static const char *names[fit_count] = {"cal_f_peak's chords", "parabola", "Gaussian", "quartic",
                                           "hyperbola"};
    return names[fit];
}

int fit_answer(int which, const int settings[5], const double values[5])
{
    const int k = highest(values);
    if (which == chords) {
        // cal_f_peak takes integers: the values scaled so that the highest
        // is a million (the chords do not change with the scale).
        const double top = values[k] > 0 ? values[k] : 1;
        int v[5];
        for (int i = 0; i < 5; ++i)
            v[i] = static_cast<int>(std::lround(std::max(0.0, values[i]) / top * 1e6));
        return cal_f_peak(settings[0], v[0], settings[1], v[1], settings[2], v[2], settings[3],
                          v[3], settings[4], v[4]);
    }
    if (which != quartic && which != hyperbola && (k == 0 || k == 4))
        return settings[k];
    switch (which) {
    case parabola:
        return clamp_answer(vertex(settings[k - 1], values[k - 1], settings[k], values[k],
                                   settings[k + 1], values[k + 1]),
                            settings);
    case gaussian: {
        if (values[k - 1] <= 0 || values[k] <= 0 || values[k + 1] <= 0)
            return clamp_answer(vertex(settings[k - 1], values[k - 1], settings[k], values[k],
                                       settings[k + 1], values[k + 1]),
                                settings);
        return clamp_answer(vertex(settings[k - 1], std::log(values[k - 1]), settings[k],
                                   std::log(values[k]), settings[k + 1], std::log(values[k + 1])),
                            settings);
    }
    case quartic: {
        // The highest point of the curve over the sampled settings, looked
        // for at every setting.
        const double centre = settings[2], scale = std::max(1, (settings[4] - settings[0]) / 2);
        double c[5];
        if (!fit_polynomial(4, settings, values, centre, scale, c))
            return settings[k];
        int best = settings[k];
        double best_value = -1e300;
        for (int x = settings[0]; x <= settings[4]; ++x) {
            const double u = (x - centre) / scale;
            const double y = c[0] + u * (c[1] + u * (c[2] + u * (c[3] + u * c[4])));
            if (y > best_value) {
                best_value = y;
                best = x;
            }
        }
        return best;
    }
    default: {
        // The blur grows as a hyperbola of the distance from the focus: the
        // square of 1 / value is a parabola in the setting, fitted by
        // least squares; its lowest point is the focus.
        double blur[5];
        for (int i = 0; i < 5; ++i) {
            if (values[i] <= 0)
                return settings[k];
            blur[i] = values[k] * values[k] / (values[i] * values[i]);
        }
        const double centre = settings[2], scale = std::max(1, (settings[4] - settings[0]) / 2);
        double c[5];
        if (!fit_polynomial(2, settings, blur, centre, scale, c) || c[2] <= 0)
            return settings[k];
        return clamp_answer(centre - scale * c[1] / (2 * c[2]), settings);
    }
    }
}

} // namespace vfeval

#include "peak_geometry.h"

namespace vftool {

namespace {

long long half(long long a, long long b)
{
    return (a + b) / 2;
}

long long crossing(int level, int outer_position, int outer_value, int inner_position, int inner_value)
{
    const double r = (static_cast<double>(level) - outer_value) / (static_cast<double>(inner_value) - outer_value);
    const double d = static_cast<double>(static_cast<long long>(inner_position) - outer_position);
    const double product = r * d;
    return static_cast<long long>(outer_position + product);
}

} // namespace

peak_geometry find_peak_geometry(const int position[peak_samples], const int value[peak_samples])
{
    peak_geometry g;
    for (int i = 0; i < peak_samples; ++i) {
        g.position[i] = position[i];
        g.value[i] = value[i];
    }
    for (int pass = 0; pass < peak_samples - 1; ++pass) {
        for (int i = 0; i + 1 < peak_samples; ++i) {
            if (g.position[i + 1] < g.position[i]) {
                const int p = g.position[i];
                g.position[i] = g.position[i + 1];
                g.position[i + 1] = p;
                const int v = g.value[i];
                g.value[i] = g.value[i + 1];
                g.value[i + 1] = v;
            }
        }
    }
    int best = -9999;
    for (int i = 0; i < peak_samples; ++i) {
        if (g.value[i] > best) {
            best = g.value[i];
            g.peak = i;
        }
    }
    const int k = g.peak;
    if (k <= 0 || k == peak_samples - 1) {
        g.centre = k < 0 ? -9999 : g.position[k];
        return g;
    }
    g.interpolated = true;
    const int *p = g.position;
    const int *v = g.value;

    const bool level_at_first = v[0] > v[4];
    g.outer.level = level_at_first ? v[0] : v[4];
    g.outer.from = level_at_first ? p[0] : p[4];
    const int step = level_at_first ? 1 : -1;
    long long x = p[0];
    for (int j = k; j >= 0 && j < peak_samples; j += step) {
        if (v[j] < g.outer.level) {
            x = crossing(g.outer.level, p[j], v[j], p[j - step], v[j - step]);
            break;
        }
    }
    g.outer.to = static_cast<int>(x);
    g.outer.centre = static_cast<int>(half(g.outer.from, x));

    if (v[k - 1] > v[k + 1]) {
        g.inner.level = v[k - 1];
        g.inner.from = p[k - 1];
        g.inner.to = static_cast<int>(crossing(v[k - 1], p[k + 1], v[k + 1], p[k], v[k]));
    } else if (v[k - 1] < v[k + 1]) {
        g.inner.level = v[k + 1];
        g.inner.from = p[k + 1];
        g.inner.to = static_cast<int>(crossing(v[k + 1], p[k - 1], v[k - 1], p[k], v[k]));
    } else {
        g.inner.level = v[k - 1];
        g.inner.from = p[k - 1];
        g.inner.to = p[k + 1];
    }
    g.inner.centre = static_cast<int>(half(g.inner.from, g.inner.to));
    g.centre = half(g.outer.centre, g.inner.centre);
    return g;
}

} // namespace vftool

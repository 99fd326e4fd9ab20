#include "pictures/peak_chords.h"

namespace vftool {

namespace {

constexpr int five = VORNELFOCUS_PEAK_SAMPLES;

// Half a sum of two settings, toward zero; the sum is formed wide, so that
// settings near the ends of int give a picture rather than an overflow.
int half_sum(int a, int b)
{
    return static_cast<int>((static_cast<long long>(a) + b) / 2);
}

// Where the values cross level between an outer sample below it and an
// inner one at or above it: the product first, then the sum, truncated.
int crossing(const peak_chords &c, int outer, int inner, int level)
{
    const double r = (static_cast<double>(level) - c.value[outer]) /
                     (static_cast<double>(c.value[inner]) - c.value[outer]);
    const double d =
        static_cast<double>(static_cast<long long>(c.setting[inner]) - c.setting[outer]);
    const double x = c.setting[outer] + r * d;
    return static_cast<int>(x);
}

void order_by_setting(peak_chords *c)
{
    // Neighbour exchanges of a strictly later smaller setting: equal
    // settings keep the order handed.
    for (int pass = 0; pass < five - 1; ++pass) {
        for (int i = 0; i + 1 < five; ++i) {
            if (c->setting[i + 1] < c->setting[i]) {
                const int s = c->setting[i], v = c->value[i], g = c->given[i];
                c->setting[i] = c->setting[i + 1];
                c->value[i] = c->value[i + 1];
                c->given[i] = c->given[i + 1];
                c->setting[i + 1] = s;
                c->value[i + 1] = v;
                c->given[i + 1] = g;
            }
        }
    }
}

peak_chord outer_chord(const peak_chords &c)
{
    const int k = c.peak;
    const bool first_higher = c.value[0] > c.value[five - 1];
    const int anchor = first_higher ? 0 : five - 1;
    const int step = first_higher ? 1 : -1;
    peak_chord chord;
    chord.level = c.value[anchor];
    chord.from = c.setting[anchor];
    chord.to = c.setting[0]; // the walk met no value below the level
    for (int j = k; j >= 0 && j < five; j += step) {
        if (c.value[j] < chord.level) {
            chord.to = crossing(c, j, j - step, chord.level);
            break;
        }
    }
    chord.centre = half_sum(chord.from, chord.to);
    return chord;
}

peak_chord inner_chord(const peak_chords &c)
{
    const int k = c.peak;
    const int below = c.value[k - 1], above = c.value[k + 1];
    peak_chord chord;
    if (below > above) {
        chord.level = below;
        chord.from = c.setting[k - 1];
        chord.to = crossing(c, k + 1, k, below);
    } else if (below < above) {
        chord.level = above;
        chord.from = c.setting[k + 1];
        chord.to = crossing(c, k - 1, k, above);
    } else {
        chord.level = below;
        chord.from = c.setting[k - 1];
        chord.to = c.setting[k + 1];
    }
    chord.centre = half_sum(chord.from, chord.to);
    return chord;
}

} // namespace

peak_chords find_peak_chords(const int setting[VORNELFOCUS_PEAK_SAMPLES],
                             const int value[VORNELFOCUS_PEAK_SAMPLES])
{
    peak_chords c;
    for (int i = 0; i < five; ++i) {
        c.setting[i] = setting[i];
        c.value[i] = value[i];
        c.given[i] = i;
    }
    order_by_setting(&c);
    int best = VORNELFOCUS_NO_PEAK;
    for (int i = 0; i < five; ++i) {
        if (c.value[i] > best) {
            best = c.value[i];
            c.peak = i;
        }
    }
    if (c.peak < 0) {
        return c;
    }
    if (c.peak == 0 || c.peak == five - 1) {
        c.answer = c.setting[c.peak];
        return c;
    }
    c.interpolated = true;
    c.outer = outer_chord(c);
    c.inner = inner_chord(c);
    c.answer = half_sum(c.outer.centre, c.inner.centre);
    return c;
}

} // namespace vftool

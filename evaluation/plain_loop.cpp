/*
 * Sets up random focusing runs and plays the peers' loop on them. draw_geometry fixes the focus,
 * grid and travel; plain_loop then climbs that grid through value_at and hands five neighbouring
 * samples to fit_answer.
 */
#include "plain_loop.h"

#include "peers.h"
#include "simulate.h"

namespace vfeval {

run_geometry draw_geometry(int beyond_thirds, bool short_travel, random_stream &r)
{
    run_geometry g;
    g.step = 50 + static_cast<int>(r.uniform() * 101);
    g.truth = 700 + static_cast<int>(r.uniform() * 1601);
    // uniform() stays below 1, so 0 thirds never places the range beyond the focus and 3 always
    // does.
    const bool beyond = (r.uniform() * 3) < beyond_thirds;
    if (beyond) {
        const int gap = 100 + static_cast<int>(r.uniform() * 201);
        g.first = r.uniform() < 0.5 ? g.truth + gap : g.truth - gap - 4 * g.step;
    } else {
        // Puts the focus between half a step and three and a half steps above first, so between
        // the range's ends. For a step of 100 the offset is 50 to 350.
        const int offset = g.step / 2 + static_cast<int>(r.uniform() * (3 * g.step + 1));
        g.first = g.truth - offset;
    }
    if (short_travel) {
        g.lowest = g.truth - static_cast<int>(r.uniform(30, 400));
        g.highest = g.truth + static_cast<int>(r.uniform(30, 400));
        // Rounding the quarter down keeps four steps within the travel, so the clamp below has a
        // lower bound no greater than its upper one.
        g.step = std::min(g.step, (g.highest - g.lowest) / 4);
    }
    // A host asks only for a first range the motor reaches.
    g.first = std::clamp(g.first, g.lowest, g.highest - 4 * g.step);
    return g;
}

plain_outcome plain_loop(const std::function<double(int)> &value_at, const run_geometry &g, int fit,
                         int budget)
{
    // Captures on the grid for k in [low, high], value[k - low].
    int low = 0, high = -1;
    std::vector<double> value;
    for (int k = 0; k < 5; ++k) {
        const int setting = g.first + k * g.step;
        if (!g.reaches(setting))
            continue;
        // Still empty: the first setting within reach fixes low. The reachable k are consecutive,
        // so value has no gaps.
        if (high < low)
            low = k;
        high = k;
        value.push_back(value_at(setting));
    }
    plain_outcome out;
    if (high < low) {
        out.setting = g.first;
        return out;
    }
    auto at = [&](int k) { return value[static_cast<std::size_t>(k - low)]; };
    for (;;) {
        int best = low;
        // Only a strictly higher value replaces the best, so a tie goes to the lower setting.
        for (int k = low + 1; k <= high; ++k)
            if (at(k) > at(best))
                best = k;
        const int count = high - low + 1;
        // Equal to best when the peak lies inside the captured range, which ends the search.
        const int beyond = best == low ? low - 1 : best == high ? high + 1 : best;
        const int setting = g.first + beyond * g.step;
        if (beyond == best || count >= budget || !g.reaches(setting)) {
            out.captures = count;
            if (count < 5) {
                out.setting = g.first + best * g.step;
                return out;
            }
            // Centres the five on the best and shifts them inward at an end. With low 0, high 6
            // and best 5, from is 2 and the samples are k = 2 to 6. At least five captures are
            // needed for these bounds to be in order.
            const int from = std::clamp(best - 2, low, high - 4);
            int settings[5];
            double values[5];
            for (int i = 0; i < 5; ++i) {
                settings[i] = g.first + (from + i) * g.step;
                values[i] = at(from + i);
            }
            out.setting = fit_answer(fit, settings, values);
            return out;
        }
        const double v = value_at(setting);
        if (beyond < low) {
            // Goes in front because value[0] must belong to low; low moves with it.
            value.insert(value.begin(), v);
            low = beyond;
        } else {
            value.push_back(v);
            high = beyond;
        }
    }
}

} // namespace vfeval

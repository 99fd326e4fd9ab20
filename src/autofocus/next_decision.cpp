#include "autofocus/next_decision.h"

#include "autofocus/capture_history.h"
#include "autofocus/run_regions.h"
#include "autofocus/settings_grid.h"
#include "reports/verdict_rules.h"

#include <cstdint>

namespace vornelfocus {

namespace {

// Decisions in a row that only regroup captures already had before the run
// must capture again or end: a bound on a loop that cannot grow otherwise.
constexpr int most_regroupings = 32;

// Whether the run's measure has a clear peak refined by a capture at its
// interpolated best before it moves.
bool measure_refines_clear(const vornelfocus_autofocus *run)
{
    return run->plan.measure != VORNELFOCUS_MEASURE_FIXED || fixed_refines_clear;
}

// Whether two grids that find a weak peak at the same place are trusted as
// one peak (refined and moved to) by the run's measure.
bool trusts_agreeing_grids(const vornelfocus_autofocus *run)
{
    return run->plan.measure != VORNELFOCUS_MEASURE_FIXED || fixed_trusts_agreeing_grids;
}

// Whether the run's measure has a clear peak of low confidence checked by
// a capture at its interpolated best before it moves (a measure that
// refines every clear peak needs no check).
bool checks_low_confidence(const vornelfocus_autofocus *run)
{
    return !measure_refines_clear(run) && fixed_checks_low_confidence;
}

// The judged capture at the peak of the judgement, null when there is none.
const vornelfocus_capture_report *peak_capture(const vornelfocus_autofocus *run,
                                               const vornelfocus_sweep_report &j)
{
    return j.peak_index >= 0 ? &run->judged_figures[j.peak_index] : nullptr;
}

// A sweep of dark captures whose peak does not stand well clear of its own
// noise: what looks like a peak may be noise alone.
bool peak_only_noise(const vornelfocus_autofocus *run, const vornelfocus_sweep_report &j)
{
    const vornelfocus_capture_report *peak = peak_capture(run, j);
    if (peak == nullptr) {
        return false;
    }
    if ((peak->warnings & VORNELFOCUS_WARN_DARK) == 0) {
        // Captures lit only by a raised exposure: their detail must stand
        // clear of the noise the raise brought with it.
        return run->exposure > first_exposure &&
               std::int64_t{peak->value} * 100 <
                   std::int64_t{peak->noise_value} * raised_peak_noise_percent;
    }
    const bool raisable = !run->plan.exposure_fixed && run->exposure < run->plan.exposure_highest;
    const std::int64_t percent =
        raisable ? dark_peak_noise_percent_raisable : dark_peak_noise_percent;
    return std::int64_t{peak->value} * 100 < std::int64_t{peak->noise_value} * percent;
}

void describe(const vornelfocus_autofocus *run, const vornelfocus_sweep_report &j,
              vornelfocus_autofocus_step *s)
{
    s->exposure_permille = run->exposure;
    s->captures = run->count;
    s->budget = run->plan.budget;
    s->phase = run->phase;
    apply_sweep_judgement(j, s);
    // Before the first capture the frame is not known: the measure's own
    // region has no width yet, and the fixed measure's its rows.
    const int own_rows =
        run->plan.measure == VORNELFOCUS_MEASURE_FIXED ? VORNELFOCUS_MEASURED_ROWS : 0;
    s->region = run->regions_known || run->plan.has_region ? run->regions[run->region]
                                                           : vornelfocus_region{0, 0, 0, own_rows};
}

void finish(vornelfocus_autofocus *run, const vornelfocus_sweep_report &j, int action, int ending)
{
    run->over = true;
    run->phase = VORNELFOCUS_PHASE_DONE;
    run->last = vornelfocus_autofocus_step{};
    run->last.size = static_cast<int>(sizeof run->last);
    describe(run, j, &run->last);
    run->last.action = action;
    run->last.ending = ending;
    run->last.setting = j.best_setting;
    if (action == VORNELFOCUS_AUTOFOCUS_FAILED) {
        run->last.verdict = VORNELFOCUS_VERDICT_FAILED;
    }
}

// The warning that says why a run ended failed, where the judgement it
// ended on names none (a clear shape the run would not trust).
unsigned int ending_cause(int ending, unsigned int judged)
{
    if (judged != 0) {
        return judged;
    }
    switch (ending) {
    case VORNELFOCUS_ENDING_TRAVEL:
        return VORNELFOCUS_WARN_AT_END;
    case VORNELFOCUS_ENDING_EXPOSURE:
        return VORNELFOCUS_WARN_DARK;
    case VORNELFOCUS_ENDING_NO_DETAIL:
        return VORNELFOCUS_WARN_NO_DETAIL;
    default:
        return VORNELFOCUS_WARN_WEAK_PEAK;
    }
}

void fail(vornelfocus_autofocus *run, const vornelfocus_sweep_report &j, int ending)
{
    finish(run, j, VORNELFOCUS_AUTOFOCUS_FAILED, ending);
    run->last.cause = ending_cause(ending, j.cause);
}

// The judged captures stay level on one side of the peak: none there falls
// below it by plateau_fall_permille of its value. A side of one capture
// level with the peak is called level only where single is true.
bool level_on_one_side(const vornelfocus_autofocus *run, const vornelfocus_sweep_report &j,
                       bool single)
{
    if (j.peak_index < 0) {
        return false;
    }
    const int peak_setting = run->judged_settings[j.peak_index];
    const std::int64_t peak = run->judged_values[j.peak_index];
    const std::int64_t fallen = peak * (1000 - plateau_fall_permille);
    bool below_falls = false, above_falls = false;
    int below = 0, above = 0;
    for (int k = 0; k < j.count; ++k) {
        const bool falls = std::int64_t{run->judged_values[k]} * 1000 < fallen;
        below += run->judged_settings[k] < peak_setting ? 1 : 0;
        above += run->judged_settings[k] > peak_setting ? 1 : 0;
        below_falls = below_falls || (falls && run->judged_settings[k] < peak_setting);
        above_falls = above_falls || (falls && run->judged_settings[k] > peak_setting);
    }
    return (!below_falls && (single || below != 1)) || (!above_falls && (single || above != 1));
}

// Some judged capture on each side of the peak falls below it by
// plateau_fall_permille of its value.
bool falls_on_both_sides(const vornelfocus_autofocus *run, const vornelfocus_sweep_report &j)
{
    return j.peak_index >= 0 && !level_on_one_side(run, j, true);
}

// The setting of the one judged capture beside the peak as high as it,
// NO_PEAK when there is none or more than one.
int level_neighbour(const vornelfocus_autofocus *run, const vornelfocus_sweep_report &j)
{
    const int peak_setting = run->judged_settings[j.peak_index];
    const std::int64_t fallen =
        std::int64_t{run->judged_values[j.peak_index]} * (1000 - plateau_fall_permille);
    int below = 0, above = 0, below_setting = 0, above_setting = 0;
    bool below_falls = false, above_falls = false;
    for (int k = 0; k < j.count; ++k) {
        const int s = run->judged_settings[k];
        const bool falls = std::int64_t{run->judged_values[k]} * 1000 < fallen;
        if (s < peak_setting) {
            ++below;
            below_setting = s;
            below_falls = below_falls || falls;
        } else if (s > peak_setting) {
            ++above;
            above_setting = s;
            above_falls = above_falls || falls;
        }
    }
    if (below == 1 && !below_falls) {
        return below_setting;
    }
    return above == 1 && !above_falls ? above_setting : VORNELFOCUS_NO_PEAK;
}

// Where the captures stay level on one side of the peak only, and that side
// reaches no further than the grid's step from it: the setting a step
// beyond its furthest capture, inside the travel (a top as broad as the
// step is not yet a plateau). NO_PEAK otherwise.
int beyond_short_level(const vornelfocus_autofocus *run, const vornelfocus_sweep_report &j)
{
    const int peak_setting = run->judged_settings[j.peak_index];
    const std::int64_t fallen =
        std::int64_t{run->judged_values[j.peak_index]} * (1000 - plateau_fall_permille);
    bool below_falls = false, above_falls = false;
    std::int64_t lowest = peak_setting, highest = peak_setting;
    for (int k = 0; k < j.count; ++k) {
        const int s = run->judged_settings[k];
        const bool falls = std::int64_t{run->judged_values[k]} * 1000 < fallen;
        below_falls = below_falls || (falls && s < peak_setting);
        above_falls = above_falls || (falls && s > peak_setting);
        lowest = s < lowest ? s : lowest;
        highest = s > highest ? s : highest;
    }
    if (below_falls == above_falls) {
        return VORNELFOCUS_NO_PEAK;
    }
    const std::int64_t far = below_falls ? highest : lowest;
    const std::int64_t reach = far > peak_setting ? far - peak_setting : peak_setting - far;
    const std::int64_t beyond = below_falls ? far + run->step : far - run->step;
    if (reach == 0 || reach > run->step || beyond < run->plan.lowest ||
        beyond > run->plan.highest) {
        return VORNELFOCUS_NO_PEAK;
    }
    return static_cast<int>(beyond);
}

// The value of the capture at setting in the present region; false where
// the run has none there (or setting is NO_PEAK).
bool value_at(const vornelfocus_autofocus *run, int setting, std::int64_t *value)
{
    const int c = setting == VORNELFOCUS_NO_PEAK ? -1 : find_near(run, setting);
    *value = c < 0 ? 0 : figure(run, c, run->region)->value;
    return c >= 0;
}

// The fixed measure's capture at the best setting of a clear peak of low
// confidence, taken in the present grid, fell below the peak it refined by
// more than the judgement's confidence: the top is not where the five put
// it.
bool refine_disagrees(const vornelfocus_autofocus *run)
{
    std::int64_t value = 0;
    return value_at(run, run->refined_setting, &value) &&
           value * 1000 < std::int64_t{run->refined_peak_value} * (1000 - run->refined_confidence);
}

// The gradient run's capture at a clear peak's best setting fell below the
// peak by more than clear_short_percent of its value.
bool clear_capture_short(const vornelfocus_autofocus *run)
{
    std::int64_t value = 0;
    return value_at(run, run->clear_setting, &value) &&
           value * 100 < std::int64_t{run->clear_peak_value} * (100 - clear_short_percent);
}

// The run ends at the judgement's best setting, unless its values stay
// level on one side of the peak: then it fails (no peak), flat. Where that
// side holds one capture only, the top may lie between it and the peak:
// the run looks there once before it judges so.
void move_to_best(vornelfocus_autofocus *run, const vornelfocus_sweep_report &j)
{
    if (level_on_one_side(run, j, true)) {
        const int beside = level_neighbour(run, j);
        if (!level_on_one_side(run, j, false) && beside != VORNELFOCUS_NO_PEAK &&
            run->flat_probes < flat_top_probes) {
            ++run->flat_probes;
            run->phase = VORNELFOCUS_PHASE_FINE;
            const std::int64_t between =
                (std::int64_t{beside} + run->judged_settings[j.peak_index]) / 2;
            if (queue_setting(run, static_cast<int>(between)) > 0) {
                return;
            }
        }
        const int beyond = beyond_short_level(run, j);
        if (beyond != VORNELFOCUS_NO_PEAK && run->level_probes < level_probes) {
            ++run->level_probes;
            run->phase = VORNELFOCUS_PHASE_FINE;
            if (queue_setting(run, beyond) > 0) {
                return;
            }
        }
        fail(run, j, VORNELFOCUS_ENDING_NO_PEAK);
        run->last.cause = VORNELFOCUS_WARN_FLAT;
        return;
    }
    finish(run, j, VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED);
}

// The captures ran out with the judgement j.
void out_of_budget(vornelfocus_autofocus *run, const vornelfocus_sweep_report &j)
{
    if (j.verdict == VORNELFOCUS_VERDICT_CLEAR && !peak_only_noise(run, j)) {
        move_to_best(run, j);
    } else if (j.verdict == VORNELFOCUS_VERDICT_DOUBTFUL && budget_moves_when_doubtful &&
               j.best_setting != VORNELFOCUS_NO_PEAK) {
        finish(run, j, VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_BUDGET);
    } else {
        fail(run, j, VORNELFOCUS_ENDING_BUDGET);
    }
}

// The settings the judgement used, asked again (at another exposure or in
// another region).
void ask_again(vornelfocus_autofocus *run, const int *settings, int n)
{
    for (int k = 0; k < n && run->queue_count < queue_capacity; ++k) {
        bool queued = false;
        for (int q = 0; q < run->queue_count; ++q) {
            queued = queued || run->queue[q] == settings[k];
        }
        if (!queued) {
            run->queue[run->queue_count++] = settings[k];
        }
    }
}

void move_to_region(vornelfocus_autofocus *run, const vornelfocus_sweep_report &j, int region)
{
    int used[VORNELFOCUS_PEAK_SAMPLES];
    const int n = used_settings(run, j, used);
    new_grid(run);
    run->regions_left |= 1u << run->region;
    run->region = region;
    // Every capture measured there joins the grid, the latest one of each
    // setting only.
    for (int c = 0; c < run->count; ++c) {
        bool latest = comparable(run, c);
        for (int later = c + 1; latest && later < run->count; ++later) {
            latest =
                run->captures[later].setting != run->captures[c].setting || !comparable(run, later);
        }
        run->captures[c].in_grid = latest;
    }
    ask_again(run, used, n);
    run->phase = VORNELFOCUS_PHASE_REGION;
}

void change_exposure(vornelfocus_autofocus *run, const vornelfocus_sweep_report &j, bool raise)
{
    // Dark rows beside others of the same captures that are lit and show
    // detail: the rows are black, not the light too low; measure the lit
    // ones rather than raise the exposure (which would clip them).
    const int lit = raise ? region_with_detail(run, true) : -1;
    if (lit >= 0) {
        move_to_region(run, j, lit);
        return;
    }
    const run_plan &p = run->plan;
    const bool at_bound =
        raise ? run->exposure >= p.exposure_highest : run->exposure <= p.exposure_lowest;
    if (p.exposure_fixed || at_bound) {
        fail(run, j, VORNELFOCUS_ENDING_EXPOSURE);
        return;
    }
    std::int64_t exposure = run->exposure;
    if (raise) {
        const vornelfocus_capture_report *peak = peak_capture(run, j);
        const std::int64_t mean = peak != nullptr && peak->mean_green > 0 ? peak->mean_green : 1;
        std::int64_t factor = std::int64_t{exposure_target_mean} * 1000 / mean;
        factor = factor < exposure_raise_least ? exposure_raise_least : factor;
        factor = factor > exposure_raise_most ? exposure_raise_most : factor;
        exposure = exposure * factor / 1000;
        exposure = exposure > p.exposure_highest ? p.exposure_highest : exposure;
    } else {
        exposure /= exposure_lower_divisor;
        exposure = exposure < p.exposure_lowest ? p.exposure_lowest : exposure;
    }
    int used[VORNELFOCUS_PEAK_SAMPLES];
    const int n = used_settings(run, j, used);
    run->exposure = static_cast<int>(exposure);
    new_grid(run);
    ask_again(run, used, n);
    run->phase = VORNELFOCUS_PHASE_EXPOSURE;
}

void change_region(vornelfocus_autofocus *run, const vornelfocus_sweep_report &j)
{
    const int region = region_with_detail(run, false);
    if (region < 0) {
        fail(run, j, VORNELFOCUS_ENDING_NO_DETAIL);
        return;
    }
    move_to_region(run, j, region);
}

// A doubtful shape after the refining it allows: the samples lie close
// around the peak, so a tie says no more than that the focus lies among
// them; a second rise that refining did not settle is noise as large as
// the peak, and a move on it is as often wrong as right.
void refine_doubt(vornelfocus_autofocus *run, const vornelfocus_sweep_report &j)
{
    if (run->doubt_done < doubt_rounds) {
        ++run->doubt_done;
        run->phase = VORNELFOCUS_PHASE_FINE;
        if (queue_refine(run, j.best_setting) > 0) {
            return;
        }
    }
    if ((j.cause & VORNELFOCUS_WARN_NOT_SINGLE_PEAK) != 0 && !moves_on_second_rise) {
        fail(run, j, VORNELFOCUS_ENDING_NO_PEAK);
        return;
    }
    move_to_best(run, j);
}

// The setting of the judged captures furthest toward direction (-1 the
// lowest, +1 the highest), and the nearest one inside it.
void grid_end(const vornelfocus_autofocus *run, const vornelfocus_sweep_report &j, int direction,
              int *end, int *inside)
{
    *end = run->judged_settings[0];
    for (int k = 1; k < j.count; ++k) {
        const int s = run->judged_settings[k];
        *end = direction < 0 ? (s < *end ? s : *end) : (s > *end ? s : *end);
    }
    *inside = *end;
    for (int k = 0; k < j.count; ++k) {
        const int s = run->judged_settings[k];
        const bool within = direction < 0 ? s > *end : s < *end;
        const bool nearer = *inside == *end || (direction < 0 ? s < *inside : s > *inside);
        if (within && nearer) {
            *inside = s;
        }
    }
}

// The top of the parabola through the judged capture at the travel's end
// and the two nearest inside it, when it bends down and its top lies
// between the nearer of them and the end: the focus then lies inside the
// travel though no capture there stands above the end's. Answers false
// when the values do not say so.
bool top_inside(const vornelfocus_autofocus *run, const vornelfocus_sweep_report &j, int end,
                int *top)
{
    int near_k = -1, far_k = -1, end_k = -1;
    const auto gap = [&](int k) {
        const std::int64_t d = std::int64_t{run->judged_settings[k]} - end;
        return d < 0 ? -d : d;
    };
    for (int k = 0; k < j.count; ++k) {
        if (run->judged_settings[k] == end) {
            end_k = k;
        } else if (near_k < 0 || gap(k) < gap(near_k)) {
            far_k = near_k;
            near_k = k;
        } else if (far_k < 0 || gap(k) < gap(far_k)) {
            far_k = k;
        }
    }
    if (end_k < 0 || near_k < 0 || far_k < 0) {
        return false;
    }
    const double x0 = run->judged_settings[far_k];
    const double x1 = run->judged_settings[near_k];
    const double x2 = end;
    const double y0 = run->judged_values[far_k];
    const double y1 = run->judged_values[near_k];
    const double y2 = run->judged_values[end_k];
    // The slopes of the two chords, and how the slope changes between them.
    const double s01 = (y1 - y0) / (x1 - x0);
    const double s12 = (y2 - y1) / (x2 - x1);
    const double bend = (s12 - s01) / (x2 - x0);
    if (!(bend < 0)) {
        return false; // a straight or rising curve: the top may lie beyond
    }
    // y = y1 + s01 (x - x1) + bend (x - x0)(x - x1): its top.
    const double at = (x0 + x1) / 2 - s01 / (2 * bend);
    const double low = x1 < x2 ? x1 : x2;
    const double high = x1 < x2 ? x2 : x1;
    if (!(at >= low && at <= high)) {
        return false;
    }
    *top = static_cast<int>(at < 0 ? at - 0.5 : at + 0.5);
    return true;
}

// The peak at the end of the travel: the focus may still lie between that
// end and the next setting inside, so the run looks there (at most
// travel_probes times) before it answers that the focus lies beyond; where
// the values bend down before the end, it lies inside, at their top.
void at_travel_end(vornelfocus_autofocus *run, const vornelfocus_sweep_report &j, int end,
                   int inside)
{
    const std::int64_t middle = (std::int64_t{end} + inside) / 2;
    const std::int64_t gap = middle > end ? middle - end : end - middle;
    if (run->travel_probes < travel_probes && gap >= run->plan.resolution) {
        ++run->travel_probes;
        run->phase = VORNELFOCUS_PHASE_EXTEND;
        if (queue_setting(run, static_cast<int>(middle)) > 0) {
            return;
        }
    }
    int top = 0;
    if (top_inside(run, j, end, &top)) {
        run->phase = VORNELFOCUS_PHASE_FINE;
        if (queue_setting(run, top) > 0) {
            return;
        }
        finish(run, j, VORNELFOCUS_AUTOFOCUS_MOVE, VORNELFOCUS_ENDING_FOCUSED);
        run->last.setting = top;
        run->last.best_setting = top;
        return;
    }
    fail(run, j, VORNELFOCUS_ENDING_TRAVEL);
}

// The setting of the used capture furthest toward direction, or the
// judgement's best setting when it used none.
int used_end(const vornelfocus_autofocus *run, const vornelfocus_sweep_report &j, int direction)
{
    int settings[VORNELFOCUS_PEAK_SAMPLES];
    const int n = used_settings(run, j, settings);
    return n == 0 ? j.best_setting : settings[direction < 0 ? 0 : n - 1];
}

void extend(vornelfocus_autofocus *run, const vornelfocus_sweep_report &j, int direction)
{
    // From the furthest capture of the grid: with ties at the top, the five
    // the judgement used may stop short of it.
    int end = 0, inside = 0;
    grid_end(run, j, direction, &end, &inside);
    // The grid holds captures beyond the used end already, none of them
    // higher: the values do not rise that way, and the end the judgement
    // names is a tie at the top, not a peak beyond it.
    const int last_used = used_end(run, j, direction);
    if (last_used != VORNELFOCUS_NO_PEAK && (direction < 0 ? end < last_used : end > last_used)) {
        refine_doubt(run, j);
        return;
    }
    if (direction < 0 ? end <= run->plan.lowest : end >= run->plan.highest) {
        at_travel_end(run, j, end, inside);
        return;
    }
    if (run->extends >= most_extends) {
        fail(run, j, VORNELFOCUS_ENDING_NO_PEAK);
        return;
    }
    ++run->extends;
    // The peak lies beyond: a refining of the old one says nothing of it.
    run->refined_setting = VORNELFOCUS_NO_PEAK;
    run->clear_setting = VORNELFOCUS_NO_PEAK;
    run->phase = VORNELFOCUS_PHASE_EXTEND;
    if (queue_extend(run, end, direction) == 0) {
        fail(run, j, VORNELFOCUS_ENDING_NO_PEAK);
    }
}

void widen(vornelfocus_autofocus *run, const vornelfocus_sweep_report &j)
{
    const bool has_best = j.best_setting != VORNELFOCUS_NO_PEAK;
    if (run->widens >= most_widens) {
        // The wider grid shows a weak peak within its step of where the
        // narrower one had its best: two grids agree on where the focus
        // lies, so the run refines there instead of giving up.
        // A flat one counts as well where its values fall away from the
        // best on both sides (a top broad against a short travel, not a
        // plateau's edge).
        const std::int64_t moved = std::int64_t{j.best_setting} - run->weak_best;
        const bool shaped = j.cause == VORNELFOCUS_WARN_WEAK_PEAK ||
                            (j.cause == VORNELFOCUS_WARN_FLAT && falls_on_both_sides(run, j));
        if (trusts_agreeing_grids(run) && has_best && shaped &&
            run->weak_best != VORNELFOCUS_NO_PEAK && (moved < 0 ? -moved : moved) <= run->step) {
            refine_doubt(run, j);
            return;
        }
        fail(run, j, VORNELFOCUS_ENDING_NO_PEAK);
        return;
    }
    const bool shapeless =
        j.cause == VORNELFOCUS_WARN_WEAK_PEAK || j.cause == VORNELFOCUS_WARN_FLAT;
    run->weak_best = has_best && shapeless ? j.best_setting : VORNELFOCUS_NO_PEAK;
    ++run->widens;
    const std::int64_t span = std::int64_t{j.next_to} - j.next_from;
    std::int64_t step = span / (grid_samples - 1);
    step = step < 2 * std::int64_t{run->step} ? 2 * std::int64_t{run->step} : step;
    step = step > 0x3FFFFFFF ? 0x3FFFFFFF : step;
    new_grid(run);
    run->phase = VORNELFOCUS_PHASE_WIDEN;
    if (queue_grid(run, j.next_from, static_cast<int>(step)) == 0) {
        fail(run, j, VORNELFOCUS_ENDING_NO_PEAK);
    }
}

// One decision on the judgement j of the present grid: queue what comes
// next, or end the run.
void decide(vornelfocus_autofocus *run, const vornelfocus_sweep_report &j)
{
    // The capture at a clear peak's best setting fell short of the peak:
    // the five placed the top where it is not, and the run does not move
    // on them, nor spend more captures on that grid.
    if (refine_disagrees(run)) {
        fail(run, j, VORNELFOCUS_ENDING_NO_PEAK);
        return;
    }
    // Dark captures whose peak may be noise alone say nothing of the shape
    // yet: while the exposure may rise, raise it before refining, extending
    // or widening on them.
    const vornelfocus_capture_report *peak = peak_capture(run, j);
    const bool dark = peak != nullptr && (peak->warnings & VORNELFOCUS_WARN_DARK) != 0;
    if (dark && peak_only_noise(run, j) && !run->plan.exposure_fixed &&
        run->exposure < run->plan.exposure_highest) {
        change_exposure(run, j, true);
        return;
    }
    if (j.verdict == VORNELFOCUS_VERDICT_CLEAR && !peak_only_noise(run, j)) {
        // First one capture at the best setting; then, while the top stays
        // nearly flat (low confidence), two more at half the step around it.
        // The fixed measure's clear peak is moved to as judged: a capture
        // more at its top changes the five it judges, not how far it trusts
        // them.
        const bool first_round = run->fine_done == 0;
        const bool flat_top = run->fine_done < 1 + low_confidence_rounds &&
                              j.confidence_permille < low_confidence_permille;
        if ((first_round || flat_top) && measure_refines_clear(run)) {
            ++run->fine_done;
            run->phase = VORNELFOCUS_PHASE_FINE;
            if (first_round && peak_capture(run, j) != nullptr) {
                run->clear_setting = j.best_setting;
                run->clear_peak_value = peak_capture(run, j)->value;
            }
            const int queued = first_round ? queue_setting(run, j.best_setting)
                                           : queue_refine(run, j.best_setting);
            if (queued > 0) {
                return;
            }
        }
        if (clear_capture_short(run) && run->short_rounds < clear_short_rounds) {
            ++run->short_rounds;
            run->phase = VORNELFOCUS_PHASE_FINE;
            if (queue_refine(run, j.best_setting) > 0) {
                return;
            }
        }
        const bool checked = run->refined_setting != VORNELFOCUS_NO_PEAK;
        if (checks_low_confidence(run) && checked && run->widens > 0 &&
            run->fine_done < 1 + fixed_widened_rounds &&
            j.confidence_permille < low_confidence_permille) {
            ++run->fine_done;
            run->phase = VORNELFOCUS_PHASE_FINE;
            if (queue_refine(run, j.best_setting) > 0) {
                return;
            }
        }
        if (checks_low_confidence(run) && run->fine_done == 0 &&
            j.confidence_permille < low_confidence_permille && peak_capture(run, j) != nullptr) {
            ++run->fine_done;
            run->phase = VORNELFOCUS_PHASE_FINE;
            run->refined_setting = j.best_setting;
            run->refined_peak_value = peak_capture(run, j)->value;
            run->refined_confidence = j.confidence_permille;
            if (queue_setting(run, j.best_setting) > 0) {
                return;
            }
            // A capture there already: it is in the grid judged.
            run->refined_setting = VORNELFOCUS_NO_PEAK;
        }
        move_to_best(run, j);
        return;
    }
    if (j.verdict == VORNELFOCUS_VERDICT_CLEAR) {
        // A peak of noise alone: a dark one asks for more light; one lit by
        // a raised exposure already had it, and more would clip the light.
        if (dark) {
            change_exposure(run, j, true);
        } else {
            fail(run, j, VORNELFOCUS_ENDING_EXPOSURE);
        }
        return;
    }
    // Once refined, the five used lie close around the peak and their
    // values close together: a doubt about the shape (weak, flat, a tie, a
    // second rise) then says no more than that the focus lies among them.
    const unsigned int shape_doubts = VORNELFOCUS_WARN_FLAT | VORNELFOCUS_WARN_WEAK_PEAK |
                                      VORNELFOCUS_WARN_TIE | VORNELFOCUS_WARN_NOT_SINGLE_PEAK;
    if (run->fine_done + run->doubt_done > 0 && j.verdict == VORNELFOCUS_VERDICT_DOUBTFUL &&
        (j.cause & shape_doubts) != 0) {
        if (j.next_step == VORNELFOCUS_NEXT_REFINE) {
            refine_doubt(run, j);
        } else {
            move_to_best(run, j);
        }
        return;
    }
    switch (j.next_step) {
    case VORNELFOCUS_NEXT_RAISE_EXPOSURE:
        change_exposure(run, j, true);
        return;
    case VORNELFOCUS_NEXT_LOWER_EXPOSURE:
        change_exposure(run, j, false);
        return;
    case VORNELFOCUS_NEXT_MOVE_REGION:
        change_region(run, j);
        return;
    case VORNELFOCUS_NEXT_EXTEND_LOWER:
        extend(run, j, -1);
        return;
    case VORNELFOCUS_NEXT_EXTEND_HIGHER:
        extend(run, j, 1);
        return;
    case VORNELFOCUS_NEXT_WIDEN:
        widen(run, j);
        return;
    case VORNELFOCUS_NEXT_REFINE:
        refine_doubt(run, j);
        return;
    default:
        if (j.cause == VORNELFOCUS_WARN_ALL_ZERO) {
            change_region(run, j);
        } else {
            fail(run, j, VORNELFOCUS_ENDING_NO_PEAK);
        }
        return;
    }
}

} // namespace

void start_run(vornelfocus_autofocus *run)
{
    run->weak_best = VORNELFOCUS_NO_PEAK;
    run->refined_setting = VORNELFOCUS_NO_PEAK;
    run->clear_setting = VORNELFOCUS_NO_PEAK;
    run->exposure = first_exposure;
    run->phase = VORNELFOCUS_PHASE_COARSE;
    const std::int64_t span = std::int64_t{run->plan.last} - run->plan.first;
    queue_grid(run, run->plan.first, static_cast<int>(span / (grid_samples - 1)));
    judge_grid(run, &run->judged);
}

void next_step(vornelfocus_autofocus *run, vornelfocus_autofocus_step *step)
{
    for (int round = 0; !run->over; ++round) {
        bool found = false;
        const int setting = next_setting(run, &found);
        if (found) {
            if (run->count >= run->plan.budget) {
                vornelfocus_sweep_report now;
                judge_grid(run, &now);
                out_of_budget(run, now);
                break;
            }
            *step = vornelfocus_autofocus_step{};
            step->size = static_cast<int>(sizeof *step);
            describe(run, run->judged, step);
            step->action = VORNELFOCUS_AUTOFOCUS_CAPTURE;
            step->setting = setting;
            return;
        }
        judge_grid(run, &run->judged);
        if (round >= most_regroupings) {
            fail(run, run->judged, VORNELFOCUS_ENDING_NO_PEAK);
            break;
        }
        decide(run, run->judged);
    }
    *step = run->last;
}

void capture_refused(vornelfocus_autofocus *run, int setting)
{
    vornelfocus_autofocus_step asked{};
    next_step(run, &asked);
    if (asked.action == VORNELFOCUS_AUTOFOCUS_CAPTURE && asked.setting == setting) {
        fail(run, run->judged, VORNELFOCUS_ENDING_NO_DETAIL);
        run->last.cause = run->refused_cause;
    }
}

} // namespace vornelfocus

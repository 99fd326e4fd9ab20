// The loop of example_loop_1_1.h. Every capture is kept, and each judgement
// hands cal_f_peak_report those of the present grid: the first five and
// those added beyond an end or around the peak (it picks the highest value
// and its neighbours in setting order among them). Widening starts a new,
// coarser grid: the close captures of the old one would otherwise stand
// next to the peak and keep the sweep looking flat.
#include "example_loop_1_1.h"

namespace vfeval {

namespace {

// Captures added toward the peak when the sweep is told to extend.
constexpr int extend_captures = 2;

struct run_state {
    const example_camera *camera;
    const example_plan *plan;
    int budget;
    int count;
    int settings[example_most_captures];
    int values[example_most_captures];
    vornelfocus_capture_report captures[example_most_captures];
    int in_grid[example_most_captures]; // 1: judged with the present grid
};

// What take() did.
constexpr int taken_one = 1;
constexpr int not_needed = 0;  // captured already, or beyond the motor's range
constexpr int no_budget = -1;  // the budget is spent
constexpr int no_capture = -2; // the camera failed

// Puts the capture at setting, if there is one, in the present grid.
bool captured_already(run_state *s, int setting)
{
    for (int i = 0; i < s->count; ++i)
        if (s->settings[i] == setting) {
            s->in_grid[i] = 1;
            return true;
        }
    return false;
}

// The present grid's captures, for cal_f_peak_report.
struct grid {
    int count;
    int settings[example_most_captures];
    int values[example_most_captures];
    vornelfocus_capture_report captures[example_most_captures];
};

void gather(const run_state *s, grid *g)
{
    g->count = 0;
    for (int i = 0; i < s->count; ++i)
        if (s->in_grid[i]) {
            g->settings[g->count] = s->settings[i];
            g->values[g->count] = s->values[i];
            g->captures[g->count] = s->captures[i];
            ++g->count;
        }
}

int take(run_state *s, int setting)
{
    if (setting < s->plan->lowest || setting > s->plan->highest || captured_already(s, setting))
        return not_needed;
    if (s->count >= s->budget)
        return no_budget;
    const vornelfocus_image_header *image = s->camera->capture(s->camera->context, setting);
    if (!image)
        return no_capture;
    vornelfocus_capture_report *report = &s->captures[s->count];
    *report = vornelfocus_capture_report{};
    report->size = static_cast<int>(sizeof *report);
    s->values[s->count] = cal_fpal_report(s->plan->span_level, image, report);
    s->settings[s->count] = setting;
    s->in_grid[s->count] = 1;
    ++s->count;
    return taken_one;
}

// Takes up to `wanted` new captures at from, from + step, from + 2 step ...
// (step may be negative) for at most `reach` steps. Answers how many were
// taken, or no_budget / no_capture when none could be.
int take_walk(run_state *s, int from, int step, int reach, int wanted)
{
    int taken = 0, stopped = not_needed;
    for (int k = 0; k < reach && taken < wanted; ++k) {
        const int r = take(s, from + k * step);
        if (r == taken_one)
            ++taken;
        else if (r != not_needed) {
            stopped = r;
            break;
        }
    }
    return taken > 0 ? taken : stopped;
}

int finish(example_result *result, int status)
{
    result->status = status;
    return status;
}

} // namespace

int example_autofocus(const example_camera *camera, const example_plan *plan,
                      example_result *result)
{
    *result = example_result{};
    run_state s{};
    grid g;
    s.camera = camera;
    s.plan = plan;
    s.budget = plan->budget < VORNELFOCUS_PEAK_SAMPLES ? VORNELFOCUS_PEAK_SAMPLES
               : plan->budget > example_most_captures  ? example_most_captures
                                                       : plan->budget;
    int step = (plan->last - plan->first) / (VORNELFOCUS_PEAK_SAMPLES - 1);
    if (step < 1)
        step = 1;
    bool finest = false, refined = false, widened = false;
    int added =
        take_walk(&s, plan->first, step, VORNELFOCUS_PEAK_SAMPLES, VORNELFOCUS_PEAK_SAMPLES);
    for (;;) {
        result->captures = s.count;
        if (added == no_capture)
            return finish(result, example_camera_error);
        vornelfocus_sweep_report sweep{};
        sweep.size = static_cast<int>(sizeof sweep);
        gather(&s, &g);
        result->setting = cal_f_peak_report(g.count, g.settings, g.values, g.captures, &sweep);
        ++result->sweeps;
        result->verdict = sweep.verdict;
        result->cause = sweep.cause;
        result->next_step = sweep.next_step;
        result->confidence_permille = sweep.confidence_permille;
        if (sweep.verdict == VORNELFOCUS_VERDICT_FAILED)
            return finish(result, example_failed);
        if (sweep.verdict == VORNELFOCUS_VERDICT_CLEAR || sweep.next_step == VORNELFOCUS_NEXT_NONE)
            break;
        // Once refined, the five used lie close around the peak and their
        // values close together: a doubt about the shape then says no more
        // than that the peak lies among them.
        if (refined && (sweep.next_step == VORNELFOCUS_NEXT_REFINE ||
                        sweep.next_step == VORNELFOCUS_NEXT_WIDEN))
            break;
        // Still no clear peak over a range twice as wide: the measured rows
        // do not see the focus change; widening again only spends captures.
        if (widened && sweep.next_step == VORNELFOCUS_NEXT_WIDEN)
            return finish(result, example_failed);
        switch (sweep.next_step) {
        case VORNELFOCUS_NEXT_EXTEND_LOWER:
        case VORNELFOCUS_NEXT_EXTEND_HIGHER: {
            // From the end of the five used, outward at the present step.
            const bool lower = sweep.next_step == VORNELFOCUS_NEXT_EXTEND_LOWER;
            const int end = lower ? sweep.used[0] : sweep.used[sweep.used_count - 1];
            const int from = end >= 0 ? s.settings[end] : sweep.best_setting;
            added = take_walk(&s, lower ? from - step : from + step, lower ? -step : step,
                              VORNELFOCUS_PEAK_SAMPLES - 1, extend_captures);
            break;
        }
        case VORNELFOCUS_NEXT_WIDEN: {
            // A new grid: five over the wider range the verdict names.
            int wide = (sweep.next_to - sweep.next_from) / (VORNELFOCUS_PEAK_SAMPLES - 1);
            if (wide <= step)
                wide = 2 * step;
            for (int i = 0; i < s.count; ++i)
                s.in_grid[i] = 0;
            step = wide;
            widened = true;
            added = take_walk(&s, sweep.next_from, wide, VORNELFOCUS_PEAK_SAMPLES,
                              VORNELFOCUS_PEAK_SAMPLES);
            break;
        }
        case VORNELFOCUS_NEXT_REFINE:
            // Around the best setting at half the step, and half again
            // where those settings are captured already.
            added = not_needed;
            while (added == not_needed && step > 1) {
                step /= 2;
                for (int i = -1; i <= 1; i += 2) {
                    const int r = take(&s, result->setting + i * step);
                    if (r == taken_one)
                        added = added > 0 ? added + 1 : 1;
                    else if (r != not_needed && added <= 0)
                        added = r;
                }
            }
            finest = added == not_needed; // as fine as the motor goes
            refined = true;
            break;
        default:
            // The exposure or the region measured must change: the host's
            // part, not the loop's.
            return finish(result, example_failed);
        }
        if (finest)
            break;
        if (added == no_budget)
            return finish(result, example_budget_spent);
        if (added == not_needed)
            return finish(result, example_out_of_reach);
    }
    result->captures = s.count;
    if (camera->move(camera->context, result->setting) != 0)
        return finish(result, example_camera_error);
    return finish(result, example_focused);
}

} // namespace vfeval

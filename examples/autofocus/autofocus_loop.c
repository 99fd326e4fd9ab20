/*
 * The loop of autofocus_loop.h. Every capture is kept, and each judgement
 * hands cal_f_peak_report those of the present grid: the first five and
 * those added beyond an end or around the peak (it picks the highest value
 * and its neighbours in setting order among them). Widening starts a new,
 * coarser grid: the close captures of the old one would otherwise stand
 * next to the peak and keep the sweep looking flat.
 */
#include "autofocus_loop.h"

#include <string.h>

/* Captures added toward the peak when the sweep is told to extend. */
#define EXTEND_CAPTURES 2

typedef struct run_state {
    const autofocus_camera *camera;
    const autofocus_plan *plan;
    int budget;
    int count;
    int settings[AUTOFOCUS_MOST_CAPTURES];
    int values[AUTOFOCUS_MOST_CAPTURES];
    vornelfocus_capture_report captures[AUTOFOCUS_MOST_CAPTURES];
    int in_grid[AUTOFOCUS_MOST_CAPTURES]; /* 1: judged with the present grid */
} run_state;

/* What take() did. */
#define TAKEN 1
#define NOT_NEEDED 0    /* captured already, or beyond the motor's range */
#define NO_BUDGET (-1)  /* the budget is spent */
#define NO_CAPTURE (-2) /* the camera failed */

/* Puts the capture at setting, if there is one, in the present grid. */
static int captured_already(run_state *s, int setting)
{
    int i;
    for (i = 0; i < s->count; ++i)
        if (s->settings[i] == setting) {
            s->in_grid[i] = 1;
            return 1;
        }
    return 0;
}

/* The present grid's captures, for cal_f_peak_report. */
typedef struct grid {
    int count;
    int settings[AUTOFOCUS_MOST_CAPTURES];
    int values[AUTOFOCUS_MOST_CAPTURES];
    vornelfocus_capture_report captures[AUTOFOCUS_MOST_CAPTURES];
} grid;

static void gather(const run_state *s, grid *g)
{
    int i;
    g->count = 0;
    for (i = 0; i < s->count; ++i)
        if (s->in_grid[i]) {
            g->settings[g->count] = s->settings[i];
            g->values[g->count] = s->values[i];
            g->captures[g->count] = s->captures[i];
            ++g->count;
        }
}

static int take(run_state *s, int setting)
{
    const vornelfocus_image_header *image;
    vornelfocus_capture_report *report;
    if (setting < s->plan->lowest || setting > s->plan->highest || captured_already(s, setting))
        return NOT_NEEDED;
    if (s->count >= s->budget)
        return NO_BUDGET;
    image = s->camera->capture(s->camera->context, setting);
    if (!image)
        return NO_CAPTURE;
    report = &s->captures[s->count];
    memset(report, 0, sizeof *report);
    report->size = (int)sizeof *report;
    s->values[s->count] = cal_fpal_report(s->plan->span_level, image, report);
    s->settings[s->count] = setting;
    s->in_grid[s->count] = 1;
    ++s->count;
    return TAKEN;
}

/* Takes up to `wanted` new captures at from, from + step, from + 2 step ...
 * (step may be negative) for at most `reach` steps. Answers how many were
 * taken, or NO_BUDGET / NO_CAPTURE when none could be. */
static int take_walk(run_state *s, int from, int step, int reach, int wanted)
{
    int k, taken = 0, stopped = NOT_NEEDED;
    for (k = 0; k < reach && taken < wanted; ++k) {
        const int r = take(s, from + k * step);
        if (r == TAKEN)
            ++taken;
        else if (r != NOT_NEEDED) {
            stopped = r;
            break;
        }
    }
    return taken > 0 ? taken : stopped;
}

static int finish(autofocus_result *result, int status)
{
    result->status = status;
    return status;
}

int autofocus(const autofocus_camera *camera, const autofocus_plan *plan, autofocus_result *result)
{
    run_state s;
    grid g;
    vornelfocus_sweep_report sweep;
    int step, added, i, finest = 0, refined = 0, widened = 0;

    memset(result, 0, sizeof *result);
    memset(&s, 0, sizeof s);
    s.camera = camera;
    s.plan = plan;
    s.budget = plan->budget < VORNELFOCUS_PEAK_SAMPLES  ? VORNELFOCUS_PEAK_SAMPLES
               : plan->budget > AUTOFOCUS_MOST_CAPTURES ? AUTOFOCUS_MOST_CAPTURES
                                                        : plan->budget;
    step = (plan->last - plan->first) / (VORNELFOCUS_PEAK_SAMPLES - 1);
    if (step < 1)
        step = 1;
    added = take_walk(&s, plan->first, step, VORNELFOCUS_PEAK_SAMPLES, VORNELFOCUS_PEAK_SAMPLES);
    for (;;) {
        result->captures = s.count;
        if (added == NO_CAPTURE)
            return finish(result, AUTOFOCUS_CAMERA_ERROR);
        memset(&sweep, 0, sizeof sweep);
        sweep.size = (int)sizeof sweep;
        gather(&s, &g);
        result->setting = cal_f_peak_report(g.count, g.settings, g.values, g.captures, &sweep);
        ++result->sweeps;
        result->verdict = sweep.verdict;
        result->cause = sweep.cause;
        result->next_step = sweep.next_step;
        result->confidence_permille = sweep.confidence_permille;
        if (sweep.verdict == VORNELFOCUS_VERDICT_FAILED)
            return finish(result, AUTOFOCUS_FAILED);
        if (sweep.verdict == VORNELFOCUS_VERDICT_CLEAR || sweep.next_step == VORNELFOCUS_NEXT_NONE)
            break;
        /* Once refined, the five used lie close around the peak and their
         * values close together: a doubt about the shape then says no more
         * than that the peak lies among them. */
        if (refined && (sweep.next_step == VORNELFOCUS_NEXT_REFINE ||
                        sweep.next_step == VORNELFOCUS_NEXT_WIDEN))
            break;
        /* Still no clear peak over a range twice as wide: the measured rows
         * do not see the focus change; widening again only spends captures. */
        if (widened && sweep.next_step == VORNELFOCUS_NEXT_WIDEN)
            return finish(result, AUTOFOCUS_FAILED);
        switch (sweep.next_step) {
        case VORNELFOCUS_NEXT_EXTEND_LOWER:
        case VORNELFOCUS_NEXT_EXTEND_HIGHER: {
            /* From the end of the five used, outward at the present step. */
            const int lower = sweep.next_step == VORNELFOCUS_NEXT_EXTEND_LOWER;
            const int end = lower ? sweep.used[0] : sweep.used[sweep.used_count - 1];
            const int from = end >= 0 ? s.settings[end] : sweep.best_setting;
            added = take_walk(&s, lower ? from - step : from + step, lower ? -step : step,
                              VORNELFOCUS_PEAK_SAMPLES - 1, EXTEND_CAPTURES);
            break;
        }
        case VORNELFOCUS_NEXT_WIDEN: {
            /* A new grid: five over the wider range the verdict names. */
            int wide = (sweep.next_to - sweep.next_from) / (VORNELFOCUS_PEAK_SAMPLES - 1);
            if (wide <= step)
                wide = 2 * step;
            for (i = 0; i < s.count; ++i)
                s.in_grid[i] = 0;
            step = wide;
            widened = 1;
            added = take_walk(&s, sweep.next_from, wide, VORNELFOCUS_PEAK_SAMPLES,
                              VORNELFOCUS_PEAK_SAMPLES);
            break;
        }
        case VORNELFOCUS_NEXT_REFINE:
            /* Around the best setting at half the step, and half again
             * where those settings are captured already. */
            added = NOT_NEEDED;
            while (added == NOT_NEEDED && step > 1) {
                step /= 2;
                for (i = -1; i <= 1; i += 2) {
                    const int r = take(&s, result->setting + i * step);
                    if (r == TAKEN)
                        added = added > 0 ? added + 1 : 1;
                    else if (r != NOT_NEEDED && added <= 0)
                        added = r;
                }
            }
            finest = added == NOT_NEEDED; /* as fine as the motor goes */
            refined = 1;
            break;
        default:
            /* The exposure or the region measured must change: the host's
             * part, not the loop's. */
            return finish(result, AUTOFOCUS_FAILED);
        }
        if (finest)
            break;
        if (added == NO_BUDGET)
            return finish(result, AUTOFOCUS_BUDGET_SPENT);
        if (added == NOT_NEEDED)
            return finish(result, AUTOFOCUS_OUT_OF_REACH);
    }
    result->captures = s.count;
    if (camera->move(camera->context, result->setting) != 0)
        return finish(result, AUTOFOCUS_CAMERA_ERROR);
    return finish(result, AUTOFOCUS_FOCUSED);
}

/*
 * Keeps a first-in, first-out queue of settings to capture and marks which captures belong to the
 * present grid. The queueing calls all go through ask, which clamps, refuses near duplicates and
 * reuses captures already had, so a positive answer can come with nothing new queued. next_setting
 * then works through the queue, while new_grid empties it and clears the marks.
 */
#include "autofocus/settings_grid.h"

#include "autofocus/capture_history.h"

#include <cstdint>

namespace vornelfocus {

namespace {

int clamp_to_travel(const vornelfocus_autofocus *run, std::int64_t setting)
{
    const std::int64_t low = run->plan.lowest;
    const std::int64_t high = run->plan.highest;
    return static_cast<int>(setting < low ? low : (setting > high ? high : setting));
}

// Queues setting (clamped to the travel) unless it is queued already, or
// had, or one had lies within the resolution of it: then that capture joins
// the present grid. Answers 1 for a change.
int ask(vornelfocus_autofocus *run, std::int64_t wanted)
{
    const int setting = clamp_to_travel(run, wanted);
    for (int q = 0; q < run->queue_count; ++q) {
        const std::int64_t d = std::int64_t{run->queue[q]} - setting;
        if ((d < 0 ? -d : d) < run->plan.resolution) {
            return 0;
        }
    }
    const int had = find_near(run, setting);
    if (had >= 0) {
        if (run->captures[had].in_grid) {
            return 0;
        }
        run->captures[had].in_grid = true;
        return 1;
    }
    // A full queue drops the setting and answers 0, just as for a duplicate.
    if (run->queue_count >= queue_capacity) {
        return 0;
    }
    run->queue[run->queue_count++] = setting;
    return 1;
}

} // namespace

void new_grid(vornelfocus_autofocus *run)
{
    run->queue_count = 0;
    run->refined_setting = VORNELFOCUS_NO_PEAK;
    run->clear_setting = VORNELFOCUS_NO_PEAK;
    // The captures themselves stay, so ask can take them into the new grid without capturing
    // again.
    for (int c = 0; c < run->count; ++c) {
        run->captures[c].in_grid = false;
    }
}

int queue_grid(vornelfocus_autofocus *run, int from, int step)
{
    run->step = step < run->plan.resolution ? run->plan.resolution : step;
    int changed = 0;
    for (int k = 0; k < grid_samples; ++k) {
        // The product is formed in 64 bits, so a sample far past the travel is clamped rather than
        // overflowing.
        changed += ask(run, from + std::int64_t{k} * run->step);
    }
    return changed;
}

int queue_extend(vornelfocus_autofocus *run, int end, int direction)
{
    int changed = 0;
    for (int k = 1; k <= extend_captures; ++k) {
        const std::int64_t setting = end + std::int64_t{direction} * k * run->step;
        changed += ask(run, setting);
        // Tested after asking, so the end itself is still tried: from 90 at step 20 with highest
        // 100, 110 is clamped to 100 and the loop stops.
        if (setting <= run->plan.lowest || setting >= run->plan.highest) {
            break; // the end of the travel: nothing lies beyond it
        }
    }
    return changed;
}

int queue_refine(vornelfocus_autofocus *run, int best)
{
    // The halved step stays in the run even when 0 is answered. With resolution 10, step 40 tries
    // 20, then 10, and stops because 5 is too fine.
    while (run->step / 2 >= run->plan.resolution) {
        run->step /= 2;
        const int changed =
            ask(run, std::int64_t{best} - run->step) + ask(run, std::int64_t{best} + run->step);
        if (changed > 0) {
            return changed;
        }
    }
    return 0;
}

int queue_setting(vornelfocus_autofocus *run, int setting)
{
    return ask(run, setting);
}

int next_setting(vornelfocus_autofocus *run, bool *found)
{
    while (run->queue_count > 0) {
        const int setting = run->queue[0];
        const int had = find_near(run, setting);
        if (had < 0) {
            *found = true;
            // The setting stays at the head of the queue; a later call removes it once find_near
            // finds its capture.
            return setting;
        }
        run->captures[had].in_grid = true;
        for (int q = 1; q < run->queue_count; ++q) {
            run->queue[q - 1] = run->queue[q];
        }
        --run->queue_count;
    }
    *found = false;
    return -1;
}

} // namespace vornelfocus

// The settings the run asks for: the grids of its sweeps, the settings added
// beyond an end and around the best one, always inside the motor's travel
// and never one the run already has at the present exposure and region.
#ifndef VORNELFOCUS_SETTINGS_GRID_H
#define VORNELFOCUS_SETTINGS_GRID_H

#include "autofocus/run_record.h"

namespace vornelfocus {

// Each answers how much it changed: settings queued, and captures already
// had that join the present grid. 0 means the grid cannot go that way.

// Five settings from `from` at `step` (at least the plan's resolution), as
// the present grid's.
int queue_grid(vornelfocus_autofocus *run, int from, int step);
// Beyond end, toward lower settings (direction -1) or higher (+1), at the
// present step.
int queue_extend(vornelfocus_autofocus *run, int end, int direction);
// Around best at half the present step, and half again where those are had,
// down to the plan's resolution.
int queue_refine(vornelfocus_autofocus *run, int best);
// The setting itself (the interpolated best, say) when it is not had.
int queue_setting(vornelfocus_autofocus *run, int setting);
// Drops the queue, and every capture from the present grid.
void new_grid(vornelfocus_autofocus *run);

// The setting to capture next, -1 (in *found false) when the queue is
// empty; settings had since they were queued are passed over.
int next_setting(vornelfocus_autofocus *run, bool *found);

} // namespace vornelfocus

#endif

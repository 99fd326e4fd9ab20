// The autofocus run's limits and tuning values, each with its name, so that
// tuning the run from the evaluation is one edit here.
#ifndef VORNELFOCUS_RUN_LIMITS_H
#define VORNELFOCUS_RUN_LIMITS_H

#include "vornelfocus.h"

namespace vornelfocus {

// A sweep's grid: five settings, as cal_f_peak takes them.
constexpr int grid_samples = VORNELFOCUS_PEAK_SAMPLES;
// Settings the run may hold to capture before it judges again: a grid, or
// the settings added beyond an end or around the best one.
constexpr int queue_capacity = 8;

// Captures added beyond the end the peak lies at, at the grid's step.
constexpr int extend_captures = 2;
// Extensions at most before the run gives up on a peak that keeps moving.
constexpr int most_extends = 12;
// Wider sweeps at most before the run answers that there is no peak.
constexpr int most_widens = 1;
// Rounds of refining around a clear peak, each at half the step before.
constexpr int fine_rounds = 1;
// A fine round around a clear peak captures at the interpolated best setting
// alone when this is true; otherwise at half the step on either side of it.
constexpr bool fine_at_best = true;
// Rounds of refining on a doubtful shape (a tie, a second rise).
constexpr int doubt_rounds = 2;

// The exposure's default bounds, per mille of the first capture's.
constexpr int default_exposure_lowest = 1000 / 16;
constexpr int default_exposure_highest = 1000 * 16;
constexpr int first_exposure = 1000;
// Raising on dark captures aims the mean green sample at this, raising by
// at least and at most these factors (per mille) a step.
constexpr int exposure_target_mean = 8000;
constexpr int exposure_raise_least = 2000;
constexpr int exposure_raise_most = 16000;
// Lowering on clipped captures divides the exposure by this.
constexpr int exposure_lower_divisor = 4;

// The region search: the frame in bands of this many rows, at most this
// many, beside the first region (the plan's, or the measure's own).
constexpr int region_band_rows = VORNELFOCUS_MEASURED_ROWS;
constexpr int most_bands = 8;
constexpr int region_slots = 1 + most_bands;

// A sweep of dark captures is trusted only where its peak value stands this
// many per cent above the peak capture's noise value: below it the peak may
// be noise alone.
constexpr int dark_peak_noise_percent = 200;

// After the refining it allows, a shape that still falls and rises again
// is moved to when this is true; otherwise the run fails (no peak).
constexpr bool moves_on_second_rise = false;

// At the end of the budget, a doubtful answer is moved to (saying so in the
// step) when this is true; otherwise the run fails.
constexpr bool budget_moves_when_doubtful = false;

} // namespace vornelfocus

#endif

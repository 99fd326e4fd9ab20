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
// Captures at most between a travel's end, where the peak lies, and the
// setting inside it, before the run answers that the focus lies beyond.
constexpr int travel_probes = 2;
// Wider sweeps at most before the run answers that there is no peak.
constexpr int most_widens = 1;
// A clear peak is refined by one capture at its interpolated best setting;
// where the judgement's confidence stays below this (the ends of the five
// used nearly as high as the peak), by as many rounds more as named here,
// each of two captures at half the step around the best. None: on the
// evaluation the rounds cost captures and moved as often away from the
// focus (light spreading into the rows) as toward it.
constexpr int low_confidence_permille = 150;
constexpr int low_confidence_rounds = 0;
// Where the capture at a clear peak's best setting falls below the peak's
// value by more than this many per cent, the top is narrower than the
// grid's step (the peak capture stands on its flank, or alone above values
// the measure left out): the run refines by as many rounds more as named
// here, each of two captures at half the step around the best, before it
// moves.
constexpr int clear_short_percent = 50;
constexpr int clear_short_rounds = 1;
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

// A sweep of dark captures is trusted only where its peak value is at least
// this many per cent of the peak capture's noise value: below it the peak
// may be noise alone. While the exposure may still rise, the run asks more
// (a brighter capture measures better); at its bound it takes what the
// light allows.
constexpr int dark_peak_noise_percent = 100;
constexpr int dark_peak_noise_percent_raisable = 400;
// Captures no longer dark once the exposure was raised: their peak is
// trusted only at this many per cent of its noise value or more.
constexpr int raised_peak_noise_percent = 150;

// A peak is moved to only where, among the captures judged, the values
// fall away from it on both sides by at least this many per mille of its
// value: where they stay level on one side (light spreading into the rows
// as the focus is lost, a measure that no longer changes), the top is the
// edge of a plateau, not the focus.
constexpr int plateau_fall_permille = 10;
// Captures at most between a peak and the one capture beside it as high as
// it, before the run calls the two a plateau's edge.
constexpr int flat_top_probes = 1;
// Captures at most a step beyond a level side that reaches no further than
// the grid's step from the peak, before the run calls it a plateau: a top
// as broad as the step falls beyond it, a plateau stays level.
constexpr int level_probes = 1;

// After the refining it allows, a shape that still falls and rises again
// is moved to when this is true; otherwise the run fails (no peak).
constexpr bool moves_on_second_rise = false;

// At the end of the budget, a doubtful answer is moved to (saying so in the
// step) when this is true; otherwise the run fails.
constexpr bool budget_moves_when_doubtful = false;

// The fixed measure's run trusts a peak only as far as its verdicts do:
// false here, a clear peak is moved to without a capture at its top, and a
// weak peak is never moved to (two grids agreeing on it or not).
constexpr bool fixed_refines_clear = false;
constexpr bool fixed_trusts_agreeing_grids = false;
// Where the fixed measure's clear peak has a confidence below
// low_confidence_permille (the higher end of the five nearly as high as the
// top, so that noise could have made either the peak), true here has one
// capture taken at its interpolated best, and the run moves only where that
// capture agrees with the peak: it falls below the peak's value by no more
// than the judgement's confidence (as far as the higher end fell). Where it
// falls further, the top is not where the five put it, and the run fails
// (no peak) instead of moving there.
constexpr bool fixed_checks_low_confidence = true;
// Such a peak on a wider grid (the first too flat or weak to show one: a
// curve broad against the values' noise) is placed by that grid's coarse
// step alone; once its check agrees, the fixed run refines it by as many
// rounds as named here, each of two captures at half the step around the
// best, before it moves.
constexpr int fixed_widened_rounds = 1;

} // namespace vornelfocus

#endif

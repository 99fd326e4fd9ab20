// The run's history of captures: each capture's figures in each region
// measured on it (never its pixels), which of them the run judges together
// now, and their judgement.
#ifndef VORNELFOCUS_CAPTURE_HISTORY_H
#define VORNELFOCUS_CAPTURE_HISTORY_H

#include "vornelfocus.h"

#include "autofocus/run_record.h"

namespace vornelfocus {

inline vornelfocus_capture_report *figure(vornelfocus_autofocus *run, int c, int k)
{
    return &run->figures[c * region_slots + k];
}
inline const vornelfocus_capture_report *figure(const vornelfocus_autofocus *run, int c, int k)
{
    return &run->figures[c * region_slots + k];
}

// A capture at the present exposure measured in the present region: one
// the judgement may take.
bool comparable(const vornelfocus_autofocus *run, int c);

// The latest comparable capture at setting, -1 when there is none.
int find_capture(const vornelfocus_autofocus *run, int setting);

// The comparable capture nearest setting, closer than the plan's
// resolution (a setting the motor cannot tell from it), -1 when there is
// none.
int find_near(const vornelfocus_autofocus *run, int setting);

// Measures a fed capture and keeps its figures; answers its value in the
// present region, or the measure's code (the capture is then not kept).
int record_capture(vornelfocus_autofocus *run, int setting, const vornelfocus_image_header *image);

// The judgement over the comparable captures of the present grid, as
// cal_f_peak_report gives it, its range clamped to the travel. Answers the
// number of captures judged.
int judge_grid(vornelfocus_autofocus *run, vornelfocus_sweep_report *report);

// The settings of the captures the judgement used, in setting order.
int used_settings(const vornelfocus_autofocus *run, const vornelfocus_sweep_report &report,
                  int settings[VORNELFOCUS_PEAK_SAMPLES]);

} // namespace vornelfocus

#endif

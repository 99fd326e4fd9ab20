// The autofocus run's record: the checked plan, every capture's figures, the
// settings still to capture and where the run stands. The host holds it
// between begin and end; nothing of it is global. All of it lives in one
// block taken at begin, so feeding and asking never take heap.
#ifndef VORNELFOCUS_RUN_RECORD_H
#define VORNELFOCUS_RUN_RECORD_H

#include "vornelfocus.h"

#include "autofocus/run_limits.h"

namespace vornelfocus {

// The plan as the run uses it: checked, with every default filled in.
struct run_plan {
    int first;
    int last;
    int lowest;
    int highest;
    int budget;
    int measure;
    int span_level;
    bool exposure_fixed;
    int exposure_lowest;
    int exposure_highest;
    int resolution;
    bool has_region; // the plan named where to measure first
    vornelfocus_region region;
};

// One capture fed to the run: where and how it was taken, and which of the
// run's regions have been measured on it (bit k: region k).
struct capture_entry {
    int setting;
    int exposure;
    bool in_grid; // judged with the present grid
    unsigned int measured;
};

} // namespace vornelfocus

struct vornelfocus_autofocus {
    vornelfocus::run_plan plan;

    // The history: count captures of at most plan.budget, and the figures
    // of each capture in each region (capture c, region k at
    // figures[c * region_slots + k]).
    int count;
    vornelfocus::capture_entry *captures;
    vornelfocus_capture_report *figures;
    // Room to gather the captures judged together.
    int *judged_settings;
    int *judged_values;
    vornelfocus_capture_report *judged_figures;

    // The regions, set from the first capture's size: region 0 is the
    // plan's (or the measure's own, measured with a null region), the rest
    // bands of the frame.
    bool regions_known;
    int region_count;
    vornelfocus_region regions[vornelfocus::region_slots];
    int region;                // the one measured now
    unsigned int regions_left; // bit k: the run measured region k and left it

    int exposure; // per mille of the first capture's
    int step;     // between the settings of the present grid
    int phase;
    // The judgement the run last decided on, which its steps report.
    vornelfocus_sweep_report judged;

    // What the run has done of each kind, for its limits.
    int extends;
    int widens;
    int weak_best; // the best setting of the weak peak the run widened on, else NO_PEAK
    int fine_done;
    int doubt_done;
    int travel_probes;
    int flat_probes;
    int level_probes;
    // The fixed measure's refining of a clear peak of low confidence: the
    // setting asked (NO_PEAK: none in the present grid), the value of the
    // peak capture it refined and the judgement's confidence then.
    int refined_setting;
    int refined_peak_value;
    int refined_confidence;
    // The gradient run's first capture at a clear peak's best setting (the
    // setting, NO_PEAK: none in the present grid; the peak capture's value
    // then), and the rounds it refined again because that capture fell
    // short.
    int clear_setting;
    int clear_peak_value;
    int short_rounds;

    // Settings to capture next, in order.
    int queue_count;
    int queue[vornelfocus::queue_capacity];

    // Why the measure refused the latest capture it refused.
    unsigned int refused_cause;

    // Once the run is over: its last step, answered to every later ask.
    bool over;
    vornelfocus_autofocus_step last;
};

#endif

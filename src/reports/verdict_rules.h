// The verdicts of the report functions: which warnings a capture, a sweep
// or a scan earns, which of them decides the verdict, and the next step.
// Every threshold is one of the header's VORNELFOCUS_LIMIT_ macros; every
// comparison is made in integers, or in doubles in a fixed order.
#ifndef VORNELFOCUS_VERDICT_RULES_H
#define VORNELFOCUS_VERDICT_RULES_H

#include "scan/band_scoring.h"

#include <cstdint>

namespace vornelfocus {

// What a rule decided: every warning earned, the verdict, the warning that
// decided it (0 when clear) and the next step.
struct ruling {
    unsigned int warnings;
    int verdict;
    unsigned int cause;
    int next_step;
};

// A capture: cal_fpal's value, its rows and figures (see capture_figures).
struct capture_facts {
    int value;
    int height;
    int rows;
    std::uint64_t green_sum;
    std::uint64_t samples;
    std::uint64_t clipped;
    std::uint64_t looked_at;
    int noise_value;
};
ruling judge_capture(const capture_facts &facts);

// The focus value that noise of sigma alone gives over rows rows: column
// means of rows samples, differences of neighbouring means, in tenths.
int noise_focus_value(double sigma, int rows);

// What the used captures of a sweep say, when the caller gave them: how
// many there are, how many are dark, and the report of the peak's capture.
struct sweep_captures {
    bool given;
    int count;
    int dark;
    unsigned int warnings; // of all used captures
    bool peak_known;       // the peak's capture was given
    int peak_verdict;
    unsigned int peak_cause;
    int peak_next_step;
    unsigned int peak_warnings;
};

// The five samples of a sweep in setting order (argument order among equal
// settings), and cal_f_peak's answer on them.
struct sweep_facts {
    std::int32_t setting[5];
    std::int32_t value[5];
    int result;
};

// A sweep's verdict, the range of its next step and its figures.
struct sweep_judgement {
    ruling v;
    int next_from;
    int next_to;
    int confidence_permille;
    int peak; // index of the highest usable value in setting order, -1: none
    int highest_value;
    int lowest_value;
    int ratio_permille;
};
sweep_judgement judge_sweep(const sweep_facts &facts, const sweep_captures &captures);

// A scored image: f_set_pos_cal's result, and its scoring when it is not
// -10. Gives the sharpest band (lowest index among equals) too.
ruling judge_scan(int line, const band_scores &scores, int *sharpest_band);

} // namespace vornelfocus

#endif

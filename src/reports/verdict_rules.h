// The verdicts of the report functions: which warnings a capture, a sweep
// or a scan earns, which of them decides the verdict, and the next step.
// Every rule is here, each taking the figures as the measures and the scan
// give them. Every threshold is one of the header's VORNELFOCUS_LIMIT_
// macros; every comparison is made in integers, or in doubles in a fixed
// order.
#ifndef VORNELFOCUS_VERDICT_RULES_H
#define VORNELFOCUS_VERDICT_RULES_H

#include "measures/focus_value.h"
#include "measures/gradient_measure.h"
#include "scan/band_scoring.h"
#include "scan/scan_record.h"
#include "vornelfocus.h"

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

// Sets a report record's warnings, verdict, cause and next step from a
// ruling: every record that carries a verdict names the four alike.
template <class Record>
void apply_ruling(const ruling &v, Record *record)
{
    record->warnings = v.warnings;
    record->verdict = v.verdict;
    record->cause = v.cause;
    record->next_step = v.next_step;
}

// Sets a record's judgement of a sweep from the sweep's report: the
// ruling's four, as apply_ruling sets them, the range of the next step, the
// best setting and the confidence. The autofocus run's step carries its
// sweep's judgement so.
template <class Record>
void apply_sweep_judgement(const vornelfocus_sweep_report &sweep, Record *record)
{
    apply_ruling(ruling{sweep.warnings, sweep.verdict, sweep.cause, sweep.next_step}, record);
    record->next_from = sweep.next_from;
    record->next_to = sweep.next_to;
    record->best_setting = sweep.best_setting;
    record->confidence_permille = sweep.confidence_permille;
}

// A capture: its value, the height of the image (or region) measured, and
// the figures the measure gave: cal_fpal's, with the value its noise alone
// gives (noise_focus_value), or the gradient measure's, which carry it.
ruling judge_capture(int value, int height, const capture_figures &figures, int noise_value);
ruling judge_capture(int value, int height, const gradient_figures &figures);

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

// A sweep of no samples (or without settings or values): failed.
ruling judge_no_samples();

// A call refused before anything was measured (a bad measure or region, a
// refused buffer): failed, with cause as its one warning (0: none), and
// nothing to do but mend the call.
ruling judge_refused_call(unsigned int cause);

// A scored image: f_set_pos_cal's result, and its scoring when it is not
// -10; for a finished scan also what its protocol saw (tally, else null).
// Gives the sharpest band (lowest index among equals) too.
ruling judge_scan(int line, const band_scores &scores, const scan_tally *tally, int *sharpest_band);

} // namespace vornelfocus

#endif

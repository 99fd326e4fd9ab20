// What the library's verdicts make of the sweeps: the tables of
// docs/accuracy.md, the goals the thresholds are
// calibrated to, and one line a sweep for working them out by hand.
#ifndef VORNELFOCUS_EVALUATION_VERDICT_REPORT_H
#define VORNELFOCUS_EVALUATION_VERDICT_REPORT_H

#include "sweeps.h"

#include <string>
#include <vector>

namespace vfeval {

// Counts over a group of sweeps.
struct tally {
    int sweeps = 0;
    int failed = 0;          // more than 50 off
    int flagged = 0;         // verdict not clear
    int verdict_failed = 0;  // verdict failed
    int failed_flagged = 0;  // failures with a verdict not clear
    int good_flagged = 0;    // within 50, verdict not clear
    int clear_failed = 0;    // failures with a clear verdict
    int extends = 0;         // told to extend the sweep
    long long error_sum = 0; // of |error|
    std::vector<int> errors; // |error|, for the median

    void add(const sweep_result &r);
    double median_error() const;
};

// The goals of the calibration, measured over the five-capture sweeps.
struct goals {
    double off_flagged = 0;    // of the answers more than 50 off, flagged: at least 90 %
    double clear_off = 0;      // of the clear answers, more than 50 off: at most 3 %
    double within_flagged = 0; // of the answers within 50, flagged: at most 20 %
    double extend_toward = 0;  // of the sweeps of usable captures with the focus beyond an end,
                               // told to extend toward it: at least 95 %
    int extends_unusable = 0;  // sweeps of dark or detail-less captures told to extend: none
    bool met() const
    {
        return off_flagged >= 0.90 && clear_off <= 0.03 && within_flagged <= 0.20 &&
               extend_toward >= 0.95 && extends_unusable == 0;
    }
};
goals measure_goals(const std::vector<sweep_result> &five);

// The tables of the five-capture sweeps (per condition, per warning, per
// confidence range, the thresholds and the goals), then the nine-capture
// sweeps'.
std::string verdict_markdown(const std::vector<sweep_result> &five,
                             const std::vector<sweep_result> &nine, const std::vector<view> &views);

// One line a sweep.
std::string sweeps_csv(const std::vector<sweep_result> &results, const std::vector<view> &views);

} // namespace vfeval

#endif

// What the sweeps say: the tables of the README's accuracy section, the
// targets the warnings are calibrated to, and the rows of every sweep.
#ifndef VORNELFOCUS_ACCURACY_REPORT_H
#define VORNELFOCUS_ACCURACY_REPORT_H

#include "evaluate.h"

#include <functional>
#include <string>
#include <vector>

namespace vfacc {

// Counts over a group of sweeps.
struct tally {
    int sweeps = 0;
    int failed = 0;          // more than 50 off
    int warned = 0;          // at least one warning
    int failed_warned = 0;   // failures with a warning
    int good_warned = 0;     // within 50, with a warning
    int unwarned_failed = 0; // failures with no warning
    int at_end = 0;          // answer at the first or last setting
    long long error_sum = 0; // of |error|
    std::vector<int> errors; // |error|, for the median

    void add(const sweep_result &r);
    double share(int count) const { return sweeps ? static_cast<double>(count) / sweeps : 0; }
    double median_error() const;
};

struct condition {
    std::string label;
    std::function<bool(const sweep_result &, const view &)> holds;
};
std::vector<condition> report_conditions(); // of five-capture sweeps
std::vector<condition> longer_conditions(); // of nine-capture sweeps

// The counts over the sweeps for which the condition holds.
tally tally_condition(const condition &c, const std::vector<sweep_result> &results,
                      const std::vector<view> &views);

// The three calibration targets on the evaluation's own sweeps.
struct targets {
    double caught = 0;          // share of failures with a warning: at least 0.85
    double unwarned_failed = 0; // share of unwarned sweeps that failed: at most 0.05
    double good_warned = 0;     // share of sweeps within 50 with a warning: at most 0.25
    bool met() const { return caught >= 0.85 && unwarned_failed <= 0.05 && good_warned <= 0.25; }
};
targets measure_targets(const std::vector<sweep_result> &results);

// The generated part of the README's section, in Markdown: the tables,
// warnings, confidence and targets of the five-capture sweeps, then the
// table of the longer ones.
std::string report_markdown(const std::vector<sweep_result> &results,
                            const std::vector<sweep_result> &longer, const std::vector<view> &views,
                            const std::string &picture);

// One line a sweep, for working the thresholds out by hand.
std::string report_csv(const std::vector<sweep_result> &results, const std::vector<view> &views);

} // namespace vfacc

#endif

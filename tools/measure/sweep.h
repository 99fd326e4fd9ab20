// A sweep judged by the library: the samples handed to cal_f_peak_report
// (with the captures' own reports when there are captures), its answer and
// its record. Nothing here writes anything.
#ifndef VORNELFOCUS_TOOL_MEASURE_SWEEP_H
#define VORNELFOCUS_TOOL_MEASURE_SWEEP_H

#include "measure/capture.h"
#include "vornelfocus.h"

#include <cstddef>
#include <vector>

namespace vftool {

struct sweep_judgement {
    // The samples handed over, in the order handed: the record's indexes
    // (used, peak_index) point into these.
    std::vector<int> settings;
    std::vector<int> values;
    std::vector<vornelfocus_capture_report> captures; // empty for bare samples
    std::vector<std::size_t> source;  // of each sample, its index among the sweep's captures
    int result = VORNELFOCUS_NO_PEAK; // cal_f_peak's, on the five used
    vornelfocus_sweep_report report{};
};

// Bare samples (the peak command): settings and values in the order given.
sweep_judgement judge_samples(const std::vector<int> &settings, const std::vector<int> &values);

// A sweep of captures at settings (in setting order): the measured ones
// are handed over with their reports.
sweep_judgement judge_sweep(const std::vector<int> &settings,
                            const std::vector<capture_measurement> &captures);

// Whether the sweep's capture k is one of the five cal_f_peak was handed.
bool is_used(const sweep_judgement &sweep, std::size_t k);

// The usable captures among them: those measured.
std::size_t usable_count(const std::vector<capture_measurement> &captures);

} // namespace vftool

#endif

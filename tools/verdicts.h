// When an answer means nothing: the figures the tool keeps beside the
// library's integers, the warnings it gives from them, and the confidence
// figure of a sweep. The thresholds live here, one named constant each, so
// that --help, the README and the accuracy evaluation quote the same ones.
#ifndef VORNELFOCUS_TOOL_VERDICTS_H
#define VORNELFOCUS_TOOL_VERDICTS_H

#include "inputs.h"

#include <string>
#include <vector>

namespace vftool {

// One warning: a stable code for scripts ("clipped", "dark", ...) and one
// line for a person.
struct warning {
    std::string code;
    std::string message;
};

// Figures of one capture over the rows that cal_fpal measures (the first
// 100 at most) and the columns of its span.
struct capture_figures {
    int width = 0;
    int height = 0;
    int rows_measured = 0;    // min(height, 100)
    double clipped_share = 0; // share of green samples at 65535
    double mean_green = 0;    // mean green sample, 0 to 65535
    int file_samples = 3;     // samples a pixel the file declares (3 when unknown)
    bool decoded = false;     // read through libtiff (--decode)
};

// Measures the figures of an image about to be handed to cal_fpal.
capture_figures measure_capture(const image48 &image, int span_level);

// The warnings of one capture and its focus value.
std::vector<warning> capture_warnings(const capture_figures &figures, int focus_value);

// A sweep: every capture's setting and focus value in the order given, and
// the five handed to cal_f_peak.
struct sweep_verdict {
    double confidence = 0; // how far the peak stands above the sweep: see verdicts.cpp
    std::vector<warning> warnings;
};
sweep_verdict judge_sweep(const std::vector<int> &positions, const std::vector<int> &values);

} // namespace vftool

#endif

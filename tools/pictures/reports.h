// The two pictures under the records the commands fill today: each is
// turned into the input of the scan picture or the peak picture. These go
// when the commands hand over the library's reports themselves.
#ifndef VORNELFOCUS_TOOL_REPORTS_H
#define VORNELFOCUS_TOOL_REPORTS_H

#include "canvas.h"
#include "peak_geometry.h"
#include "peak_picture.h"
#include "scan_picture.h"
#include "scan_session.h"
#include "verdicts.h"

#include <optional>
#include <string>
#include <vector>

namespace vftool {

struct scan_picture {
    std::string title;
    // One entry a piece of the scan, in the order fed: the file's name and
    // the warnings about it (for example a file not read).
    std::vector<std::string> inputs;
    std::vector<std::vector<warning>> input_warnings;
    // The reader's refusal of each input judged on its own, with its cause
    // (empty: accepted); without it, the refusal the scan itself met.
    std::vector<std::string> input_refusals;
    std::vector<warning> warnings; // about the scan as a whole
    int true_line = -1;            // when 0 or more, the line known to be sharpest (the demo's)
};

// The scan must have been scored (tool_result not -10).
bool write_scan_picture(const std::string &path, const scan_outcome &scan,
                        const scan_picture &picture, std::string *error);

// One capture of a sweep: its setting, its focus value, what to call it
// (a file's name; empty: by its setting) and the warnings about it.
struct sweep_capture {
    int setting = 0;
    int value = 0;
    std::string name;
    std::vector<warning> warnings;
};

struct peak_picture {
    std::string title;
    // The five samples handed to cal_f_peak, in the order handed.
    sweep_capture samples[peak_samples];
    // Captures of the sweep that were not handed over (a sweep of more
    // than five); drawn apart from the five.
    std::vector<sweep_capture> others;
    std::vector<warning> warnings; // about the sweep as a whole
    std::optional<double> confidence;
    std::optional<int> true_setting; // the setting known to be best (the demo's)
};

// Needs at least one usable value (cal_f_peak not -9999).
bool write_peak_picture(const std::string &path, const peak_picture &picture, std::string *error);

} // namespace vftool

#endif

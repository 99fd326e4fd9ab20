// The tool's two pictures, for a person who has not read the code: why the
// scan chose its line, and how the best setting of a sweep was found. Each
// is drawn with cairo into a PNG, SVG or PDF file, by the file's name.
#ifndef VORNELFOCUS_TOOL_REPORTS_H
#define VORNELFOCUS_TOOL_REPORTS_H

#include "peak_geometry.h"
#include "picture.h"
#include "scan_session.h"
#include "verdicts.h"

#include <optional>
#include <string>
#include <vector>

namespace vftool {

// Layout of the scan picture: its plots share one vertical axis, the scan
// image's row number, one unit a row, with row 0 at scan_picture_top.
constexpr int scan_picture_width = 1100;
constexpr int scan_picture_top = 188;

// The colour of the verdict: of the chosen line across the scan picture and
// of the best setting in the peak picture. A clear answer is drawn in red;
// one that means little (no band stands out, a peak at an end of the
// sweep) in amber.
constexpr int clear_verdict_rgb[3] = {200, 30, 30};
constexpr int doubtful_verdict_rgb[3] = {215, 120, 0};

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

// The sentence that says what the scan found, as the picture's caption:
// "line 301: band 28 is 7.9 times as sharp as the mean of the bands", or,
// when the chosen band is no sharper than that mean, "no band stands out:
// line 377 is the window's choice".
std::string scan_caption(const scan_outcome &scan);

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

// "best setting 1218: half the sum of the midpoints of two chords", or, for
// a peak at an end, "best setting 1400: the highest value is at the last
// setting, so the focus may lie beyond it".
std::string peak_caption(const peak_geometry &geometry);

} // namespace vftool

#endif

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

// --- Thresholds ---------------------------------------------------------
// Set from the accuracy evaluation (scripts/accuracy, README "How well it
// finds focus"): rerun it after changing one.
// A capture (over the rows cal_fpal measures and the columns of its span):
constexpr double clipped_share_limit = 0.9; // "clipped": more green samples at 65535
constexpr double dark_mean_limit = 50.0;    // "dark": mean green sample below this
constexpr int no_detail_limit = 10;         // "no_detail": focus value below this (1 sample unit)
constexpr int measured_rows = 100;          // "few_rows": fewer rows than cal_fpal measures
// A sweep (max/min of the focus values, min above 0):
constexpr double flat_ratio = 1.1;  // "flat": below this the values are flat
constexpr double weak_ratio = 1.15; // "weak_peak": below this the peak is weak
// "not_single_peak": the values fall by more than this share of the highest
// value and then rise again by more than it; smaller wiggles are noise.
constexpr double wiggle_share = 0.03;
// The fewest captures a sweep takes: cal_f_peak's five.
constexpr int sweep_fewest = 5;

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
    int file_bits = 16;       // bits a sample the file declares (16 when unknown)
    bool decoded = false;     // read through libtiff (--decode)
};

// Measures the figures of an image about to be handed to cal_fpal.
capture_figures measure_capture(const image48 &image, int span_level);

// The warnings of a file read without --decode, whose directory declares
// other than three samples a pixel or 16 bits a sample; can_decode: the
// command has --decode, and the message suggests it.
std::vector<warning> file_form_warnings(int file_samples, int file_bits, bool can_decode);

// The warnings of one capture and its focus value.
std::vector<warning> capture_warnings(const capture_figures &figures, int focus_value);

// A sweep: every capture's setting and focus value in the order given, and
// the five handed to cal_f_peak.
struct sweep_verdict {
    // How far the peak stands above the higher end of the sweep, as a share
    // of the peak: 1 - max(first, last) / peak over the values in setting
    // order. 0 when the peak is at an end (or every value is 0), near 1
    // when both ends are far below it.
    double confidence = 0;
    double ratio = 0; // highest / lowest value; 0 when the lowest is 0 or less
    std::vector<warning> warnings;
};
sweep_verdict judge_sweep(const std::vector<int> &positions, const std::vector<int> &values);

// Which five captures of a sweep go to cal_f_peak: indexes into positions,
// in setting order, the highest value and its neighbours (the window of
// five in setting order that holds it, moved inward at the ends). Every
// capture when there are five or fewer.
std::vector<std::size_t> choose_five(const std::vector<int> &positions,
                                     const std::vector<int> &values);

// A finished scan: the chosen band's sharpness against the mean of all
// bands (the threshold the scoring compares with).
std::vector<warning> scan_warnings(double chosen_sharpness, double mean_sharpness);

// The warning of a file a scan did not read, or read in part, because the
// scan already held 768 rows. rows_offered is how many the file holds.
std::vector<warning> scan_room_warnings(int rows_stored, int rows_offered, int rows_before);

// The text of --help that quotes the thresholds above.
std::string capture_thresholds_help();
std::string sweep_thresholds_help();

} // namespace vftool

#endif

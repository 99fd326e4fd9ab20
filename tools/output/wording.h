// The tool's words for what the library judges: the names of its verdicts,
// next steps and warning bits, one line for a person about each warning,
// and the headline that leads the output when an answer is not clear. The
// library decides; nothing here compares a figure with a threshold (the
// thresholds quoted come from the header's VORNELFOCUS_LIMIT_ names).
#ifndef VORNELFOCUS_TOOL_OUTPUT_WORDING_H
#define VORNELFOCUS_TOOL_OUTPUT_WORDING_H

#include "vornelfocus.h"

#include <string>
#include <vector>

namespace vftool {

// "clear", "doubtful", "failed"; "unknown" for anything else.
const char *verdict_name(int verdict);

// "none", "extend_lower", "extend_higher", "raise_exposure",
// "lower_exposure", "move_region", "widen", "refine"; "unknown" else.
const char *next_step_code(int next_step);

// The code of one VORNELFOCUS_WARN_ bit ("clipped", "dark", "no_detail",
// ...); "unknown" for a bit the tool has no name for.
const char *warning_code(unsigned int bit);

// The bits set in warnings, lowest first.
std::vector<unsigned int> warning_bits(unsigned int warnings);

// One line about one warning bit, with the figures of the record that
// carries it.
std::string capture_warning_message(unsigned int bit, const vornelfocus_capture_report &capture);
// settings: those handed to cal_f_peak_report, in the caller's order (the
// record's indexes point into them).
std::string sweep_warning_message(unsigned int bit, const vornelfocus_sweep_report &sweep,
                                  const std::vector<int> &settings);
std::string scan_warning_message(unsigned int bit, const vornelfocus_scan_report &scan);

// What to do next, in words, with the range the record gives: "raise the
// exposure", "extend the sweep below 1000 (800 to 1000)", ...; empty for
// VORNELFOCUS_NEXT_NONE.
std::string next_step_message(const vornelfocus_sweep_report &sweep);
std::string capture_next_step_message(int next_step);
std::string scan_next_step_message(const vornelfocus_scan_report &scan);

// The main cause of a verdict in a few words, for a headline: "the captures
// are too dark (mean green 91 of 65535)". captures may be null.
std::string sweep_cause_phrase(const vornelfocus_sweep_report &sweep,
                               const vornelfocus_capture_report *captures,
                               const std::vector<int> &settings);
std::string capture_cause_phrase(const vornelfocus_capture_report &capture);
std::string scan_cause_phrase(const vornelfocus_scan_report &scan);

// The headline of a sweep: "best setting 1210" when clear; otherwise the
// verdict, the main cause and the next step first: "failed: the captures
// are too dark (mean green 91 of 65535): raise the exposure; setting 1400
// means nothing". captures is null, or holds the reports of the samples
// handed over, in their order.
std::string sweep_headline(const vornelfocus_sweep_report &sweep,
                           const vornelfocus_capture_report *captures,
                           const std::vector<int> &settings);

// The headline of a scan: "focus line 301" when clear; otherwise "doubtful:
// no band stands out (...): line 377 is the window's choice", or "failed:
// the scan holds 128 rows, fewer than the 192 it needs: feed more lines".
std::string scan_headline(const vornelfocus_scan_report &scan);

// The headline of one capture: "value 7000" when clear, else as above.
std::string capture_headline(const vornelfocus_capture_report &capture);

// A TIFF file's own warnings (VORNELFOCUS_WARN_SAMPLES, _BITS), read as
// three 16-bit samples whatever it declares; can_decode: the command has
// --decode, and the message suggests it.
std::string tiff_warning_message(unsigned int bit, const vornelfocus_tiff_report &tiff,
                                 bool can_decode);

// "the image is 200 pixels wide, narrower than the 256 ..."; region: the
// part measured is a region of it (--roi).
std::string too_narrow_message(int width, bool region);

// A warning as the tool shows it: its code for scripts, a line for a
// person.
struct worded_warning {
    std::string code;
    std::string message;
};

// Every warning of a record, lowest bit first; of a sweep, its own (those
// of its captures are shown with each capture).
std::vector<worded_warning> capture_warnings(const vornelfocus_capture_report &capture);
std::vector<worded_warning> sweep_warnings(const vornelfocus_sweep_report &sweep,
                                           const std::vector<int> &settings);
std::vector<worded_warning> scan_warnings(const vornelfocus_scan_report &scan);
std::vector<worded_warning> tiff_warnings(const vornelfocus_tiff_report &tiff, bool can_decode);

// A threshold kept in thousandths, as the tool quotes it: per mille as a
// percentage (990 -> "99", 905 -> "90.5"), a ratio with two decimals
// (1070 -> "1.07").
std::string percent_of_permille(int permille);
std::string ratio_of_permille(int permille);

// The confidence figure in words: what its range means.
std::string confidence_words(int confidence_permille);

// The figure as a fraction with two decimals: 777 -> "0.78".
std::string confidence_figure(int confidence_permille);

} // namespace vftool

#endif

// What value and sweep say of each capture: its warnings (the file's and
// the library's), its line on standard error, its JSON object and the
// --help text of the capture warnings with the thresholds they quote.
#ifndef VORNELFOCUS_TOOL_PRESENTERS_CAPTURE_H
#define VORNELFOCUS_TOOL_PRESENTERS_CAPTURE_H

#include "measure/capture.h"
#include "output/encoder.h"
#include "parser/options.h"
#include "output/wording.h"

#include <optional>
#include <string>
#include <vector>

namespace vftool {

// --span N, --decode and --roi X,Y,W,H, the options value and sweep
// share: declared on the parser, then checked into *options once parsed
// (a usage error's exit status when a value is wrong).
struct capture_option_values {
    std::string span;
    std::string roi;
};
void add_capture_options(command_parser &parser, capture_options *options,
                         capture_option_values *values);
std::optional<int> take_capture_options(const command_parser &parser,
                                        const capture_option_values &values,
                                        capture_options *options);

// The file's warnings (read in the reader's form) and the capture's.
std::vector<worded_warning> measurement_warnings(const capture_measurement &m);

// Whether the library judged the capture failed, or it has no value.
bool capture_failed(const capture_measurement &m);

// Its error, and its warnings, on standard error; alone (value), also its
// failed verdict, which in a sweep is the sweep's to weigh.
void print_capture(const std::string &command, const capture_measurement &m, bool alone);

// [{"code", "message"}, ...]
json warnings_json(const std::vector<worded_warning> &warnings);

// {"code", "message"} of a warning bit as a cause, null for 0.
json cause_json(unsigned int bit, const std::string &message);

// {"code", "message", "from", "to"}; from and to null when the step has
// no range.
json next_step_json(int next_step, const std::string &message, int from, int to);

// The capture's fields: file, value, error, error_kind, cause (of a
// refusal), verdict, verdict_cause, next_step, figures (the library's),
// image (its whole size), region, warnings.
json capture_json(const capture_measurement &m);

// The region as {"x", "y", "width", "height"}, null when not set.
json region_json(const region &roi);

// --help: the options value and sweep share, and the capture warnings.
extern const char *const capture_options_help;
std::string capture_warnings_help();

} // namespace vftool

#endif

// What peak and sweep say of the library's judgement of a sweep: the
// headline, the best setting and the confidence in words, the sweep's
// warnings on standard error, and its fields in the JSON and CSV.
#ifndef VORNELFOCUS_TOOL_PRESENTERS_SWEEP_H
#define VORNELFOCUS_TOOL_PRESENTERS_SWEEP_H

#include "measure/sweep.h"
#include "output/encoder.h"
#include "output/wording.h"

#include <string>
#include <vector>

namespace vftool {

// The headline of the sweep, with its captures' reports when it has them.
std::string headline_of(const sweep_judgement &sweep);

// Whether the library judged the sweep failed: its answer means nothing.
bool sweep_failed(const sweep_judgement &sweep);

// The sweep's own warnings.
std::vector<worded_warning> own_warnings(const sweep_judgement &sweep);

// "confidence: 0.78 (high: both ends lie far below the peak)"
std::string confidence_line(const vornelfocus_sweep_report &report);

// best_setting (null without a peak), has_peak, verdict, cause, next_step,
// headline, confidence (a fraction), confidence_permille,
// confidence_words, ratio, warnings.
void add_sweep_fields(const sweep_judgement &sweep, json *document);

// --help: the sweep's warnings, verdicts and the confidence figure.
std::string sweep_warnings_help();

} // namespace vftool

#endif

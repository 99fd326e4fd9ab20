// What every presenter writes of the library's judgement of a record, in
// its JSON: the warnings, the cause of the verdict, the next step.
#ifndef VORNELFOCUS_TOOL_PRESENTERS_VERDICTS_H
#define VORNELFOCUS_TOOL_PRESENTERS_VERDICTS_H

#include "output/encoder.h"
#include "output/wording.h"

#include <string>
#include <vector>

namespace vftool {

// [{"code", "message"}, ...]
json warnings_json(const std::vector<worded_warning> &warnings);

// {"code", "message"} of a warning bit as a cause, null for 0.
json cause_json(unsigned int bit, const std::string &message);

// {"code", "message", "from", "to"}; from and to null when the step has
// no range.
json next_step_json(int next_step, const std::string &message, int from, int to);

} // namespace vftool

#endif

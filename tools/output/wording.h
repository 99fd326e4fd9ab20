// The words every presenter shares: the library's own names of its
// verdicts, next steps and warning bits (vornelfocus_code_name), the bits
// of a warning mask, a warning as the tool shows it, and the figures as the
// tool quotes them. The library decides; nothing here compares a figure
// with a threshold (the thresholds quoted come from the header's
// VORNELFOCUS_LIMIT_ names). What one kind of record says is its
// presenter's (presenters/).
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

// A warning as the tool shows it: its code for scripts, a line for a
// person.
struct worded_warning {
    std::string code;
    std::string message;
};

// Their codes, one space between: "dark no_detail" (a CSV cell).
std::string codes_of(const std::vector<worded_warning> &warnings);

// A threshold kept in thousandths, as the tool quotes it: per mille as a
// percentage (990 -> "99", 905 -> "90.5"), a ratio with two decimals
// (1070 -> "1.07").
std::string percent_of_permille(int permille);
std::string ratio_of_permille(int permille);

// A figure with so many decimals: fixed(12.345, 1) -> "12.3".
std::string fixed(double value, int decimals);

// A whole number: num(-50) -> "-50".
std::string num(long long value);

// A count and its noun, singular for one: counted(1, "pixel") -> "1 pixel",
// counted(2, "row") -> "2 rows".
std::string counted(long long count, const std::string &noun);

// A range of settings: range(800, 1000) -> "(800 to 1000)".
std::string range(int from, int to);

// ": " and then what follows, or nothing when it is empty.
std::string then(const std::string &text);

} // namespace vftool

#endif

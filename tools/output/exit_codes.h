// The tool's exit statuses, one meaning each (the top-level --help and the
// README list them).
#ifndef VORNELFOCUS_TOOL_OUTPUT_EXIT_CODES_H
#define VORNELFOCUS_TOOL_OUTPUT_EXIT_CODES_H

namespace vftool {

constexpr int exit_ok = 0;      // an answer
constexpr int exit_failure = 1; // an input missing, unreadable or refused, no answer, an answer
                                // the library judges failed, or an output that was not written
constexpr int exit_usage = 2;   // the arguments were wrong
constexpr int exit_warned = 3;  // an answer, with warnings, under --strict

} // namespace vftool

#endif

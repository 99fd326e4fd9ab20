// Standard output as a result the tool answers for: what is written there
// is checked, and a write that fails (a full device, a closed stream, a
// pipe whose reader has gone while SIGPIPE is ignored) ends the command
// with one line on standard error and exit status 1. With SIGPIPE at its
// default the process dies of the signal at that write, as cat does.
#ifndef VORNELFOCUS_TOOL_OUTPUT_STANDARD_OUTPUT_H
#define VORNELFOCUS_TOOL_OUTPUT_STANDARD_OUTPUT_H

#include <string>

namespace vftool {

// Gives each of the three standard streams that is closed a stand-in, so
// that no file the tool opens takes its number: a closed standard output
// then fails every write, and no picture or capture is written into it.
void guard_standard_streams();

// text on standard output.
void write_out(const std::string &text);

// Flushes standard output: status, or exit_failure with one line on
// standard error naming the cause when anything written there was lost.
int finish_output(const std::string &command, int status);

} // namespace vftool

#endif

// What the tool writes on standard error: one line a message, naming the
// tool and the command, with every control character of a name or message
// shown escaped, so that a file called "a\nb" cannot break a message in two.
#ifndef VORNELFOCUS_TOOL_OUTPUT_MESSAGES_H
#define VORNELFOCUS_TOOL_OUTPUT_MESSAGES_H

#include <string>

namespace vftool {

// text with each control character (below 0x20, and 0x7f) as \n, \r, \t
// or \xHH, and a backslash as itself.
std::string escaped(const std::string &text);

// "vornelfocus COMMAND: message"
void print_error(const std::string &command, const std::string &message);

// "vornelfocus COMMAND: SUBJECT: warning: message"; without SUBJECT and its
// colon when subject is empty (a warning of the whole sweep or scan).
void print_warning(const std::string &command, const std::string &subject,
                   const std::string &message);

// While set, a usage error also writes the JSON failure document on
// standard output: set when --json is among the arguments.
void set_json_errors(bool on);

// A usage error: the message and a pointer to --help (and the JSON failure
// document when asked for); returns exit_usage.
int usage_error(const std::string &command, const std::string &message);

// A failure that ends the command before its answer: the message, and the
// JSON failure document when as_json is set; returns exit_failure.
int command_failure(const std::string &command, const std::string &message, bool as_json);

} // namespace vftool

#endif

// What every subcommand of the tool shares: exit codes, messages, number
// parsing, reading files, and catching what the library writes on the
// standard error stream.
#ifndef VORNELFOCUS_TOOL_CLI_H
#define VORNELFOCUS_TOOL_CLI_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vftool {

constexpr int exit_ok = 0;
constexpr int exit_failure = 1; // an input was missing, unreadable or refused, or had no answer
constexpr int exit_usage = 2;   // the arguments were wrong
constexpr int exit_warned = 3;  // an answer, with warnings, under --strict

// While set, a usage error also writes the JSON document of the failure
// ({"command", "error"}) on standard output: set when --json is given.
void set_json_errors(bool on);

using arguments = std::vector<std::string>;

// "vornelfocus COMMAND: message" on standard error, one line.
void print_error(const std::string &command, const std::string &message);

// A usage error: the message and a pointer to --help; returns exit_usage.
int usage_error(const std::string &command, const std::string &message);

bool is_help(const std::string &argument);

// A whole decimal number in the 32-bit signed range, nothing else.
bool parse_int(const std::string &text, int *value);

// Takes the value of an option at args[*i] ("--name VALUE" or
// "--name=VALUE"); advances *i past what it used. False, with *error set,
// when the value is missing.
bool option_value(const arguments &args, std::size_t *i, const std::string &name,
                  std::string *value, std::string *error);

// True when args[i] is "--name" or starts with "--name=".
bool is_option(const std::string &argument, const std::string &name);

// The most bytes the tool reads of one file: an uncompressed file of four
// 16-bit samples a pixel at the decoder's pixel cap, and room for its
// directory. A larger file, or a stream that runs on past it (/dev/zero),
// is refused instead of filling the memory.
constexpr std::size_t read_cap = (std::size_t{1} << 29) + (std::size_t{1} << 20);

// The whole file; false with a one-line reason ("no such file", ...), and
// *missing (when given) true if no file has that name. "-" is the standard
// input.
bool read_file(const std::string &path, std::vector<unsigned char> *bytes, std::string *error,
               bool *missing = nullptr);

// Runs work with the library's messages sent to its message sink, and
// returns what was written there. The library's TIFF reader writes its
// refusals on the standard error stream, some without a line feed;
// catching them lets the tool print each on a line of its own, with the
// file's name.
std::string library_messages(const std::function<void()> &work);

// A message caught from the library, without its trailing line feed.
std::string one_line(std::string text);

// A string as a JSON string literal, quotes included.
std::string json_string(const std::string &text);
// A double as JSON: shortest form that reads back the same value.
std::string json_number(double value);

} // namespace vftool

#endif

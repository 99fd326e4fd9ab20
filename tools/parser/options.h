// The one option parser of the tool's commands, on CLI11: each command
// declares its options in a table (add_option, add_flag) and this parses
// them, answers --help with the command's own text, and turns every
// mistake into one usage error (exit status 2).
#ifndef VORNELFOCUS_TOOL_PARSER_OPTIONS_H
#define VORNELFOCUS_TOOL_PARSER_OPTIONS_H

#include "inputs/numbers.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace vftool {

using arguments = std::vector<std::string>;

// The options of what a command writes.
struct output_options {
    bool json = false;   // one JSON document on standard output
    bool csv = false;    // the table as CSV (value, sweep)
    bool strict = false; // any warning gives exit status 3
};

struct command_parser {
    std::string command;
    std::string help; // what --help prints
    CLI::App app;

    command_parser(const std::string &command_name, const std::string &help_text);
};

// --json and --strict, and --csv when the command has a table.
void add_output_options(command_parser &parser, output_options *output, bool has_table);

// Parses args. Returns the exit status when the command ends here (after
// --help, or a usage error), nothing when its work is to be done.
std::optional<int> parse_command(command_parser &parser, const arguments &args);

// The exit status of a command that otherwise ends with status: under
// --strict, an answer that carries warnings gives exit_warned.
int strict_status(int status, const output_options &output, std::size_t warnings);

// Whether --json is among the arguments before any "--", so that a usage
// error can answer in JSON too.
bool wants_json(const arguments &args);

} // namespace vftool

#endif

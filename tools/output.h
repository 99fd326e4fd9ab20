// What every command does with its answer beside the answer itself: the
// options --json, --csv and --strict, the warnings on standard error and in
// the JSON, and the exit status they lead to.
#ifndef VORNELFOCUS_TOOL_OUTPUT_H
#define VORNELFOCUS_TOOL_OUTPUT_H

#include "cli.h"
#include "verdicts.h"

#include <string>
#include <vector>

namespace vftool {

struct output_options {
    bool json = false;   // one JSON document on standard output
    bool csv = false;    // the table as CSV (value, sweep)
    bool strict = false; // any warning gives exit status 3
};

// Takes --json, --csv (when the command has a table) or --strict at
// args[*i], advancing *i past it; false when the argument is none of them.
bool take_output_option(const arguments &args, std::size_t *i, bool has_table,
                        output_options *options);

// Takes "--report PATH" at args[*i], advancing *i past it; false when the
// argument is not --report. *problem is set, for a usage error, when the
// value is missing or its name gives no picture format.
bool take_report_option(const arguments &args, std::size_t *i, std::string *path,
                        std::string *problem);

// Whether --json is among the arguments, before they are parsed, so that a
// usage error can answer in JSON too.
bool wants_json(const arguments &args);

// "vornelfocus COMMAND: FILE: warning: MESSAGE" for each, one a line; FILE
// and its colon are left out when file is empty (a warning of the whole
// sweep or scan).
void print_warnings(const std::string &command, const std::string &file,
                    const std::vector<warning> &warnings);

// [{"code": ..., "message": ...}, ...]
std::string json_warnings(const std::vector<warning> &warnings);

// The codes, separated by spaces, for a CSV cell.
std::string warning_codes(const std::vector<warning> &warnings);

// A CSV cell: quoted when it holds a comma, a quote or a line break.
std::string csv_cell(const std::string &text);

// The exit status of a command that otherwise ends with status: under
// --strict, an answer that carries warnings gives exit_warned.
int final_status(int status, const output_options &options, std::size_t warnings);

// A JSON string, or null when text is empty.
std::string json_string_or_null(const std::string &text);

} // namespace vftool

#endif

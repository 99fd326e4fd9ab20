// The tool's two machine-readable forms, each through one encoder: JSON
// documents built with nlohmann-json (valid by construction, fields in the
// order they are set) and CSV rows, both written to standard output.
#ifndef VORNELFOCUS_TOOL_OUTPUT_ENCODER_H
#define VORNELFOCUS_TOOL_OUTPUT_ENCODER_H

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vftool {

using json = nlohmann::ordered_json;

// The document of a command that failed before its answer:
// {"command", "error", "status"}; command is null when empty.
json failure_document(const std::string &command, const std::string &error, int status);

// A JSON string, or null when text is empty.
json string_or_null(const std::string &text);

// The document on standard output, then a line feed.
void write_json(const json &document);

// One CSV row on standard output: cells separated by commas, each quoted
// when it holds a comma, a quote or a line break.
void write_csv_row(const std::vector<std::string> &cells);

} // namespace vftool

#endif

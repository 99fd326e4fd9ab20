/*
 * Builds JSON documents and CSV rows as complete strings and hands each to write_out in one call.
 * The failure document is only built here, and the caller passes it to write_json.
 */
#include "output/encoder.h"

#include "output/standard_output.h"

namespace vftool {

namespace {

std::string csv_cell(const std::string &text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string out = "\"";
    for (const char c : text) {
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return out + "\"";
}

} // namespace

json failure_document(const std::string &command, const std::string &error, int status)
{
    json document;
    // Both branches are json values, because the conditional operator needs one common type.
    document["command"] = command.empty() ? json(nullptr) : json(command);
    document["error"] = error;
    document["status"] = status;
    return document;
}

json string_or_null(const std::string &text)
{
    return text.empty() ? json(nullptr) : json(text);
}

void write_json(const json &document)
{
    // Names need not be valid UTF-8: bytes that are not are replaced, so
    // that the document is still written.
    write_out(document.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
}

void write_csv_row(const std::vector<std::string> &cells)
{
    std::string line;
    // Commas go before every cell but the first, so an empty cell still keeps its column: "a", "",
    // "b" gives a,,b.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        line += csv_cell(cells[i]);
    }
    write_out(line + "\n");
}

} // namespace vftool

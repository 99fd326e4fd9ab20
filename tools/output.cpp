/*
 * Recognises the shared command options and shapes warnings for the terminal, JSON and CSV. The
 * two option takers work on a caller's index into the arguments: both read args[*i] unchecked, so
 * the index must be in range, and false leaves it where it was for another taker to try. Warnings
 * then pass through the printing and joining functions, and their count can change the exit
 * status.
 */
#include "output.h"

#include "picture.h"

#include <cstdio>

namespace vftool {

bool take_output_option(const arguments &args, std::size_t *i, bool has_table,
                        output_options *options)
{
    const std::string &a = args[*i];
    if (a == "--json") {
        options->json = true;
    } else if (a == "--csv" && has_table) {
        // Without a table --csv falls through to false, so it is left to the caller like an
        // argument not known here.
        options->csv = true;
    } else if (a == "--strict") {
        options->strict = true;
    } else {
        return false;
    }
    ++*i;
    return true;
}

bool take_report_option(const arguments &args, std::size_t *i, std::string *path,
                        std::string *problem)
{
    if (!is_option(args[*i], "--report")) {
        return false;
    }
    // The name is checked only once a value was obtained, and the result of that check replaces
    // *problem.
    if (option_value(args, i, "--report", path, problem)) {
        *problem = picture_name_problem("--report", *path);
    }
    // True even when *problem was set, so the caller has to look at both.
    return true;
}

bool wants_json(const arguments &args)
{
    for (const std::string &a : args) {
        if (a == "--json") {
            return true;
        }
        if (a == "--") {
            return false; // the rest are files
        }
    }
    return false;
}

void print_warnings(const std::string &command, const std::string &file,
                    const std::vector<warning> &warnings)
{
    for (const warning &w : warnings) {
        if (file.empty()) {
            std::fprintf(stderr, "vornelfocus %s: warning: %s\n", command.c_str(),
                         w.message.c_str());
        } else {
            std::fprintf(stderr, "vornelfocus %s: %s: warning: %s\n", command.c_str(), file.c_str(),
                         w.message.c_str());
        }
    }
}

std::string json_warnings(const std::vector<warning> &warnings)
{
    std::string out = "[";
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        // The std::string in the middle makes this a string concatenation, since two character
        // pointers cannot be added. No warnings give "[]".
        out += (i == 0 ? "" : ", ") + std::string("{\"code\": ") + json_string(warnings[i].code) +
               ", \"message\": " + json_string(warnings[i].message) + "}";
    }
    return out + "]";
}

std::string warning_codes(const std::vector<warning> &warnings)
{
    std::string out;
    for (const warning &w : warnings) {
        out += (out.empty() ? "" : " ") + w.code;
    }
    return out;
}

std::string csv_cell(const std::string &text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string out = "\"";
    for (const char c : text) {
        // A quote inside a quoted cell is doubled: a"b becomes "a""b".
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return out + "\"";
}

int final_status(int status, const output_options &options, std::size_t warnings)
{
    // Only success is changed: a failure status stays as it is, however many warnings there are.
    if (status == exit_ok && options.strict && warnings > 0) {
        return exit_warned;
    }
    return status;
}

std::string json_string_or_null(const std::string &text)
{
    return text.empty() ? std::string("null") : json_string(text);
}

} // namespace vftool

// vornelfocus value: the focus value of each capture.
#include "presenters/capture.h"
#include "commands/commands.h"
#include "measure/capture.h"
#include "output/encoder.h"
#include "output/exit_codes.h"
#include "output/messages.h"
#include "output/standard_output.h"

#include <algorithm>
#include <cstdio>

namespace vftool {

namespace {

const char *const value_usage =
    "usage: vornelfocus value [--span N] [--decode] [--roi X,Y,W,H] [--json | --csv]\n"
    "                         [--strict] [--] FILE...\n"
    "\n"
    "Prints the focus value (cal_fpal, judged by cal_fpal_report) of each\n"
    "capture held in a file: the mean difference of neighbouring green column\n"
    "means of its first 100 rows, in tenths of a sample unit. Larger is\n"
    "sharper. One file: the value alone; several: one row each, the value\n"
    "then the file. FILE - is the standard input.\n"
    "\n";

const char *const value_options_tail =
    "  --json         one JSON document: each file's value, verdict, figures\n"
    "                 and warnings\n"
    "  --csv          the table as CSV: file,value,error,warnings,verdict\n"
    "  --strict       exit status 3 when there is any warning\n"
    "  --             the arguments after it are files, also those named like\n"
    "                 an option\n"
    "\n";

const char *const value_exit_help =
    "\n"
    "Exit status: 0 with a value for every file; 1 when a file is missing,\n"
    "unreadable, refused or too narrow, or the library judges a capture failed;\n"
    "2 for wrong arguments; 3 for warnings under --strict.\n";

std::string value_help()
{
    return value_usage + std::string(capture_options_help) + value_options_tail +
           capture_warnings_help() + value_exit_help;
}

void write_text(const std::vector<capture_measurement> &results)
{
    if (results.size() == 1) {
        if (results[0].ok) {
            write_out(std::to_string(results[0].value) + "\n");
        }
        return;
    }
    for (const capture_measurement &r : results) {
        char value[16];
        std::snprintf(value, sizeof value, "%10s",
                      r.ok ? std::to_string(r.value).c_str() : std::string("-").c_str());
        write_out(std::string(value) + "  " + escaped(r.file) + "\n");
    }
}

void write_csv(const std::vector<capture_measurement> &results)
{
    write_csv_row({"file", "value", "error", "warnings", "verdict"});
    for (const capture_measurement &r : results) {
        std::string codes;
        for (const worded_warning &w : measurement_warnings(r)) {
            codes += (codes.empty() ? "" : " ") + w.code;
        }
        write_csv_row({r.file, r.ok ? std::to_string(r.value) : "", r.error, codes,
                       r.ok ? verdict_name(r.report.verdict) : ""});
    }
}

void write_document(const std::vector<capture_measurement> &results, const capture_options &options,
                    int status)
{
    json out;
    out["command"] = "value";
    out["span"] = options.span;
    out["decode"] = options.decode;
    out["region"] = region_json(options.roi);
    out["files"] = json::array();
    std::size_t failed = 0;
    std::string first_error;
    for (const capture_measurement &r : results) {
        out["files"].push_back(capture_json(r));
        if (capture_failed(r)) {
            ++failed;
            first_error =
                first_error.empty() ? (r.ok ? capture_headline(r.report) : r.error) : first_error;
        }
    }
    out["status"] = status;
    out["error"] = failed == 0 ? json(nullptr)
                   : results.size() == 1
                       ? json(first_error)
                       : json(std::to_string(failed) + " of " + std::to_string(results.size()) +
                              " files have no value to use");
    write_json(out);
}

} // namespace

int value_command(const arguments &args)
{
    command_parser parser("value", value_help());
    capture_options options;
    output_options output;
    capture_option_values values;
    std::vector<std::string> files;
    add_capture_options(parser, &options, &values);
    add_output_options(parser, &output, true);
    parser.app.add_option("FILE", files);
    if (const auto ended = parse_command(parser, args)) {
        return *ended;
    }
    if (const auto wrong = take_capture_options(parser, values, &options)) {
        return *wrong;
    }
    if (files.empty()) {
        return usage_error("value", "needs a FILE");
    }
    if (output.json && output.csv) {
        return usage_error("value", "--json and --csv: give one of them");
    }
    if (std::count(files.begin(), files.end(), std::string("-")) > 1) {
        return usage_error("value", "the standard input (-) can be read once only");
    }

    std::vector<capture_measurement> results;
    int status = exit_ok;
    std::size_t warnings = 0;
    for (const std::string &file : files) {
        results.push_back(measure_capture(file, options));
        const capture_measurement &r = results.back();
        print_capture("value", r, true);
        status = capture_failed(r) ? exit_failure : status;
        warnings += measurement_warnings(r).size();
    }
    status = strict_status(status, output, warnings);
    if (output.json) {
        write_document(results, options, status);
    } else if (output.csv) {
        write_csv(results);
    } else {
        write_text(results);
    }
    return status;
}

} // namespace vftool

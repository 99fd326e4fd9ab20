// vornelfocus value: the focus value of each capture.
#include "commands/commands.h"
#include "measure/capture.h"
#include "output/exit_codes.h"
#include "output/messages.h"
#include "parser/capture_options.h"
#include "presenters/capture.h"

#include <algorithm>

namespace vftool {

namespace {

const char *const value_usage =
    "usage: vornelfocus value [--span N] [--decode | --library-reader] [--roi X,Y,W,H]\n"
    "                         [--json | --csv] [--strict] [--] FILE...\n"
    "\n"
    "Prints the focus value (cal_fpal, judged by cal_fpal_report) of each\n"
    "capture held in a file: the mean difference of neighbouring green column\n"
    "means of its first 100 rows, in tenths of a sample unit. Larger is\n"
    "sharper. One file: the value on its own line, then the verdict\n"
    "(\"clear: value 294\", or what is wrong and what to do); several: one row\n"
    "each, the value, the verdict, then the file. FILE - is the standard input.\n"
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
    // The std::string in second place makes each + a string concatenation; two char pointers side
    // by side could not be added.
    return value_usage + std::string(capture_options_help) + value_options_tail +
           capture_warnings_help() + value_exit_help;
}

} // namespace

// Every argument check returns before the first file is measured, so a usage error measures
// nothing. The files are then measured in the order given and their results gathered, and the exit
// status is settled before one writer gets them all.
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
    // A value here means the run is already over and is the exit status to return; empty means go
    // on.
    if (const auto ended = parse_command(parser, args)) {
        return *ended;
    }
    // Completes options from the parsed values, so it must follow parse_command and come before
    // the first measure_capture.
    if (const auto wrong = take_capture_options(parser, values, &options)) {
        return *wrong;
    }
    if (files.empty()) {
        return usage_error("value", "needs a FILE");
    }
    if (output.json && output.csv) {
        return usage_error("value", "--json and --csv: give one of them");
    }
    // A single - passes; "- a.tif -" counts two and is refused, since the first read would use the
    // stream up.
    if (std::count(files.begin(), files.end(), std::string("-")) > 1) {
        return usage_error("value", "the standard input (-) can be read once only");
    }

    // A failed verdict is said once: on standard output, where a single
    // capture's text and the JSON document give it in words; on standard
    // error beside the CSV and the table of several, which name it only.
    const bool verdict_on_error = output.csv || (!output.json && files.size() > 1);
    std::vector<capture_measurement> results;
    int status = exit_ok;
    std::size_t warnings = 0;
    for (const std::string &file : files) {
        results.push_back(measure_capture(file, options));
        // Refers into results, so it holds for this turn of the loop only: the next push_back may
        // move the elements.
        const capture_measurement &r = results.back();
        print_capture("value", r, verdict_on_error);
        // A failure sticks: after a failed first file and a good second one the status is still
        // exit_failure. The loop goes on to the later files either way.
        status = capture_failed(r) ? exit_failure : status;
        // Summed over the files, so a warning in any one of them reaches strict_status.
        warnings += measurement_warnings(r).size();
    }
    // Comes before the writers because the JSON document is given the final status too.
    status = strict_status(status, output, warnings);
    if (output.json) {
        write_capture_document(results, options, status);
    } else if (output.csv) {
        write_capture_csv(results);
    } else {
        write_capture_table(results);
    }
    return status;
}

} // namespace vftool

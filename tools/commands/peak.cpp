// vornelfocus peak: the best setting from five samples.
#include "commands/commands.h"
#include "measure/sweep.h"
#include "output/exit_codes.h"
#include "output/messages.h"
#include "parser/report_option.h"
#include "presenters/sweep.h"

namespace vftool {

namespace {

// Turns ten numbers from the command line into five samples, has them judged and writes the
// verdict as text or as one JSON document. Control runs straight down peak_command: wrong
// arguments return before anything is judged or drawn, then come the judgement, the picture, the
// warnings and the exit status. The status is settled before the answer is written because the
// JSON document carries it. This assertion stops the build when the library's sample count or its
// no-peak value departs from the numbers the help text quotes.
static_assert(VORNELFOCUS_PEAK_SAMPLES == 5 && VORNELFOCUS_NO_PEAK == -9999,
              "the help text quotes cal_f_peak's five samples and -9999");

const char *const peak_usage =
    "usage: vornelfocus peak [--report OUT] [--json] [--strict] P1 V1 ... P5 V5\n"
    "\n"
    "Prints the setting of best focus (cal_f_peak, judged by cal_f_peak_report)\n"
    "from five samples, each a focus setting followed by the focus value\n"
    "measured there, in any order, and then the confidence figure in words.\n"
    "A value of -9999 or less marks a sample without a usable measurement;\n"
    "when any value is above it, the answer is the setting cal_f_peak gives,\n"
    "-9999 included. When the library's verdict is not clear, the output\n"
    "begins with it, its main cause and the next step.\n"
    "\n"
    "  --report OUT  draw the samples, both chords across the peak and their\n"
    "                midpoints, and the result with the verdict in words; OUT\n"
    "                ends in .png, .svg or .pdf (the format), and its name is\n"
    "                printed after the result (with --json, as \"picture\");\n"
    "                a failed sweep is drawn too\n"
    "  --json        one JSON document: the setting, verdict, cause, next step,\n"
    "                confidence and warnings\n"
    "  --strict      exit status 3 when there is any warning\n"
    "\n";

const char *const peak_exit_help =
    "\n"
    "Exit status: 0 with a setting; 1 when the verdict is failed (no value is\n"
    "above -9999, or the setting means nothing) or the picture cannot be\n"
    "written; 2 for wrong arguments; 3 for warnings under --strict.\n";

std::string peak_help()
{
    // The middle operand has to be a std::string: the two outer ones are plain pointers, which
    // cannot be added to each other.
    return peak_usage + sweep_warnings_help() + peak_exit_help;
}

} // namespace

int peak_command(const arguments &args)
{
    command_parser parser("peak", peak_help());
    output_options output;
    std::string report;
    std::vector<std::string> words;
    add_report_option(parser, &report);
    add_output_options(parser, &output, false);
    parser.app.add_option("SAMPLES", words);
    if (const auto ended = parse_command(parser, args)) {
        return *ended;
    }
    std::vector<int> numbers;
    // The words are collected as text so that the usage error can quote the one that does not
    // parse.
    for (const std::string &w : words) {
        int number = 0;
        if (!parse_int(w, &number)) {
            return usage_error("peak", "'" + w + "' is not a whole 32-bit number");
        }
        numbers.push_back(number);
    }
    // Exactly ten numbers are required, which also makes their count even: the pairing loop below
    // reads numbers[k + 1] unchecked, and with nine numbers it would run past the end at k = 8.
    if (numbers.size() != 2 * VORNELFOCUS_PEAK_SAMPLES) {
        return usage_error("peak", "needs five samples, ten numbers P1 V1 ... P5 V5, got " +
                                       std::to_string(numbers.size()) + " numbers");
    }
    if (const std::string problem = report_option_problem(report); !problem.empty()) {
        return usage_error("peak", problem);
    }
    std::vector<int> settings, values;
    // k takes 0, 2, 4, 6 and 8, so "1000 40 1100 55 ..." gives settings 1000, 1100, ... and values
    // 40, 55, ... with the same index for the same sample.
    for (std::size_t k = 0; k < numbers.size(); k += 2) {
        settings.push_back(numbers[k]);
        values.push_back(numbers[k + 1]);
    }
    const sweep_judgement sweep = judge_samples(settings, values);
    const picture_outcome picture = draw_samples_picture(report, sweep);

    const std::vector<worded_warning> warnings = own_warnings(sweep);
    for (const worded_warning &w : warnings) {
        print_warning("peak", "", w.message);
    }
    // A failed verdict is said once, on standard output with the answer.
    std::string error;
    if (sweep_failed(sweep)) {
        error = headline_of(sweep);
    }
    if (!picture.error.empty()) {
        print_error("peak", picture.error);
        // A failed verdict keeps its place as the reported error; the picture's error fills in
        // only when there is none. Either one makes the status a failure.
        error = error.empty() ? picture.error : error;
    }
    const int status =
        strict_status(error.empty() ? exit_ok : exit_failure, output, warnings.size());
    if (output.json) {
        write_peak_document(sweep, picture, status, error);
    } else {
        write_peak_text(sweep, picture);
    }
    return status;
}

} // namespace vftool

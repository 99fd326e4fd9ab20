// vornelfocus scan: one position scan over files, as a host would feed it.
#include "commands/commands.h"
#include "measure/scan.h"
#include "output/exit_codes.h"
#include "output/messages.h"
#include "parser/report_option.h"
#include "presenters/scan.h"

#include <algorithm>

namespace vftool {

namespace {

// The help quotes the scan's limits.
static_assert(VORNELFOCUS_SCAN_MAX_ROWS == 768 && VORNELFOCUS_SCAN_WIDTH == 256 &&
                  VORNELFOCUS_SCAN_FEWEST_ROWS == 192,
              "the help text quotes the scan's limits");

// Only the three limits are checked by the compiler. The option names, the accepted sample counts
// and the default described here have to be kept in step with scan_command by hand.
const char *const scan_help =
    "usage: vornelfocus scan [--raw WIDTH [--samples 3|4]] [--json] [--strict]\n"
    "                        [--report OUT] [--] FILE...\n"
    "\n"
    "Feeds the files in order to one position scan, exactly as a host would\n"
    "(f_set_pos_tiff_sized for TIFF files, f_set_pos for raw lines), one file\n"
    "in memory at a time, finishes the scan and prints the focus line it\n"
    "returns (with --json, also the verdict, the chosen and the sharpest band\n"
    "and every band's figures, from f_set_pos_report). When the library's\n"
    "verdict is not clear, the output begins with it, its cause and the next\n"
    "step.\n"
    "\n"
    "  FILE          a TIFF file, read by the library's own reader (a refused\n"
    "                file is reported with the reader's message and the scan\n"
    "                goes on without it); with --raw, a file of raw lines. Every\n"
    "                name is checked before the first file is fed\n"
    "  --raw WIDTH   the files are raw lines of WIDTH pixels of 16-bit\n"
    "                little-endian samples, one line after another\n"
    "  --samples N   samples per raw pixel: 3 (RGB, the default) or 4 (RGB+IR)\n"
    "  --json        one JSON document: the result, the verdict, every file,\n"
    "                every band's figures and every warning\n"
    "  --strict      exit status 3 when there is any warning\n"
    "  --report OUT  draw why the line was chosen: the scan image, every band's\n"
    "                brightness, sharpness and weight, the chosen and the\n"
    "                sharpest band, the verdict in words and the warnings; OUT\n"
    "                ends in .png, .svg or .pdf (the format), and its name is\n"
    "                printed after the result (with --json, as \"picture\"); a\n"
    "                failed scan is drawn too\n"
    "  --            the arguments after it are files, also those named like an\n"
    "                option\n"
    "\n"
    "The scan keeps at most 768 rows of 256 pixels and needs at least 192;\n"
    "rows beyond the 768th are not read. Warnings:\n"
    "  no_sharp_band  the chosen band is not sharper than the mean of the\n"
    "                 bands: no band stands out, the line is the window's choice\n"
    "  not_read       a file not read: the scan already holds 768 rows\n"
    "  partly_read    a file read in part when the scan reached 768 rows\n"
    "  samples, bits  a TIFF file that is not three 16-bit samples a pixel,\n"
    "                 read as if it were\n"
    "A file is refused or accepted on its own, wherever it stands among the\n"
    "files, so the exit status does not depend on their order.\n"
    "Exit status: 0 with a focus line; 1 when a file is missing, unreadable or\n"
    "refused, the scan holds too few rows (failed), or the picture cannot be\n"
    "written; 2 for wrong arguments; 3 for warnings under --strict.\n";

} // namespace

// Checks all arguments first, then feeds the files through run_scan and gathers messages, status
// and warning count from the result. Status and error are raised step by step (refused file,
// failed verdict, picture) and pass through strict_status last, just before the output is written.
int scan_command(const arguments &args)
{
    command_parser parser("scan", scan_help);
    output_options output;
    // The two numeric options are held as text so that a usage error can quote what was typed.
    std::string raw, samples, report;
    std::vector<std::string> files;
    parser.app.add_option("--raw", raw);
    parser.app.add_option("--samples", samples);
    add_report_option(parser, &report);
    add_output_options(parser, &output, false);
    parser.app.add_option("FILE", files);
    if (const auto ended = parse_command(parser, args)) {
        return *ended;
    }
    scan_form form;
    // count tells an option that was given from one left out, so a missing --raw leaves
    // form.raw_width at its default. The parse comes first in the condition and the range is
    // looked at only if it succeeds: "--raw 0" parses, but is refused for being below 1.
    if (parser.app.count("--raw") > 0 && (!parse_int(raw, &form.raw_width) || form.raw_width < 1)) {
        return usage_error("scan", "--raw needs a width of 1 or more pixels, not '" + raw + "'");
    }
    if (parser.app.count("--samples") > 0 &&
        (!parse_int(samples, &form.samples) || (form.samples != 3 && form.samples != 4))) {
        return usage_error("scan", "--samples must be 3 or 4, not '" + samples + "'");
    }
    if (files.empty()) {
        return usage_error("scan", "needs at least one FILE");
    }
    // A width that was given is at least 1 after the check above, so 0 here stands for "no --raw".
    if (form.samples == 4 && form.raw_width == 0) {
        return usage_error("scan", "--samples applies to raw lines: give --raw WIDTH too");
    }
    // Standard input is used up by the first read, so a second "-" among the files would have
    // nothing left to feed.
    if (std::count(files.begin(), files.end(), std::string("-")) > 1) {
        return usage_error("scan", "the standard input (-) can be read once only");
    }
    // Checked before run_scan, so that an unusable picture name is reported without reading the
    // files first.
    if (const std::string problem = report_option_problem(report); !problem.empty()) {
        return usage_error("scan", problem);
    }

    scan_run run;
    std::string error;
    // A false return ends the command with no picture and no scan result. A file refused on its
    // own does not come this way: it is marked in run.files and handled in the loop below.
    if (!run_scan(files, form, &run, &error)) {
        return command_failure("scan", error, output.json);
    }
    int status = exit_ok;
    std::size_t warning_count = 0;
    // A refused file makes the status a failure, but the loop goes on, so that the messages of the
    // files after it are printed too.
    for (const scan_file &f : run.files) {
        if (f.refused) {
            print_error("scan", f.name + ": " + file_refusal(f));
            status = exit_failure;
        }
        for (const worded_warning &w : file_warnings(f)) {
            print_warning("scan", f.name, w.message);
            ++warning_count;
        }
    }
    // These warnings concern the scan as a whole, hence the empty file name; they add to the same
    // count that --strict looks at.
    for (const worded_warning &w : own_warnings(run)) {
        print_warning("scan", "", w.message);
        ++warning_count;
    }
    // A failed verdict is said once, on standard output with the answer.
    if (scan_failed(run)) {
        error = scan_headline(run.report);
        // Set here as well because the scan can fail with no file refused, when status is still
        // exit_ok.
        status = exit_failure;
    } else if (status == exit_failure) {
        // Each refusal was already printed with its file's name; this general sentence gives the
        // JSON document an error to go with the failure status.
        error = "a file was refused";
    }
    // One file is named in the title, as in "Scan of a.tif"; three give "Scan of 3 files".
    const std::string title = files.size() == 1
                                  ? "Scan of " + files[0]
                                  : "Scan of " + std::to_string(files.size()) + " files";
    const picture_outcome picture = draw_scan(report, title, run);
    if (!picture.error.empty()) {
        print_error("scan", picture.error);
        // The first error found is kept: a failed verdict or a refused file outranks the picture,
        // whose own message has been printed just above.
        error = error.empty() ? picture.error : error;
        status = exit_failure;
    }
    // Has to come after the last place that can set exit_failure or add a warning, and before the
    // output, since the JSON document records the status.
    status = strict_status(status, output, warning_count);
    if (output.json) {
        write_scan_document(run, picture, status, error);
    } else {
        write_scan_text(run, picture);
    }
    return status;
}

} // namespace vftool

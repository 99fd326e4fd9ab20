// vornelfocus value, peak and sweep: the single-capture measures.
#include "commands.h"
#include "inputs.h"
#include "output.h"
#include "reports.h"
#include "verdicts.h"

#include "vornelfocus.h"

#include <algorithm>
#include <cstdio>

namespace vftool {

namespace {

// The help is kept as a head and a tail because the warning thresholds are printed between them,
// from text that other functions supply.
const char *const value_help_text =
    "usage: vornelfocus value [--span N] [--decode] [--roi X,Y,W,H] [--json | --csv]\n"
    "                         [--strict] [--] FILE...\n"
    "\n"
    "Prints the focus value (cal_fpal) of each capture held in a TIFF file:\n"
    "the mean difference of neighbouring green column means of its first 100\n"
    "rows, in tenths of a sample unit. Larger is sharper. One file: the value\n"
    "alone; several: one row each, the value then the file. FILE - is the\n"
    "standard input.\n"
    "\n"
    "  --span N       the span level handed to cal_fpal: 70 or less (the\n"
    "                 default, 0) measures the middle four fifths of the width,\n"
    "                 above 70 the middle third\n"
    "  --decode       read the file with libtiff (compressed, big-endian, tiled,\n"
    "                 8-bit samples scaled to 16 bits); without it the file must\n"
    "                 be in the form the library's own reader accepts (little-\n"
    "                 endian, uncompressed, three 16-bit samples a pixel, rows\n"
    "                 one after another from the first strip)\n"
    "  --roi X,Y,W,H  measure the W x H pixels from column X, row Y: the crop\n"
    "                 is what cal_fpal sees, so a subject below the first 100\n"
    "                 rows can be measured (W at least 256)\n"
    "  --json         one JSON document: each file's value, figures, warnings\n"
    "  --csv          the table as CSV: file,value,error,warnings\n"
    "  --strict       exit status 3 when there is any warning\n"
    "  --             the arguments after it are files, also those named like\n"
    "                 an option\n"
    "\n";

const char *const value_help_tail =
    "\n"
    "Exit status: 0 with a value for every file; 1 when a file is missing,\n"
    "unreadable, refused or too narrow; 2 for wrong arguments; 3 for warnings\n"
    "under --strict.\n";

const char *const peak_help_text =
    "usage: vornelfocus peak [--report OUT] [--json] [--strict] P1 V1 ... P5 V5\n"
    "\n"
    "Prints the setting of best focus (cal_f_peak) from five samples, each a\n"
    "focus setting followed by the focus value measured there, in any order,\n"
    "and then the confidence figure. A value of -9999 or less marks a sample\n"
    "without a usable measurement.\n"
    "\n"
    "  --report OUT  draw the samples, both chords across the peak and their\n"
    "                midpoints, and the result, with how it is found in words;\n"
    "                OUT ends in .png, .svg or .pdf (the format), and its name\n"
    "                is printed after the result (with --json, as \"picture\")\n"
    "  --json        one JSON document: the setting, confidence and warnings\n"
    "  --strict      exit status 3 when there is any warning\n"
    "\n";

const char *const peak_help_tail =
    "\n"
    "Exit status: 0 with a setting; 1 when no value is above -9999; 2 for\n"
    "wrong arguments; 3 for warnings under --strict.\n";

const char *const sweep_help_text =
    "usage: vornelfocus sweep [--span N] [--decode] [--roi X,Y,W,H] [--report OUT]\n"
    "                         [--json | --csv] [--strict] --at P FILE --at P FILE ...\n"
    "\n"
    "Captures at known focus settings, five or more: prints each one's focus\n"
    "value (cal_fpal), hands the highest value and its four neighbours in\n"
    "setting order to cal_f_peak (marked * in the table) and prints the best\n"
    "setting and the confidence figure. A capture that is missing or refused\n"
    "is marked in the table and left out, while five usable ones remain.\n"
    "\n"
    "  --at P FILE   a capture taken at setting P\n"
    "  --span N      as for vornelfocus value\n"
    "  --decode      as for vornelfocus value\n"
    "  --roi X,Y,W,H as for vornelfocus value, the same region of every capture\n"
    "  --report OUT  the peak picture of the five, as for vornelfocus peak, with\n"
    "                every capture's file and warnings\n"
    "  --json        one JSON document: every capture, the five, the setting,\n"
    "                the confidence and every warning\n"
    "  --csv         the table as CSV: setting,value,used,file,error,warnings,\n"
    "                best_setting,confidence\n"
    "  --strict      exit status 3 when there is any warning\n"
    "\n";

const char *const sweep_help_tail =
    "\n"
    "Exit status: 0 with a setting; 1 when fewer than five captures are usable\n"
    "or no value is; 2 for wrong arguments; 3 for warnings under --strict.\n";

std::string value_help()
{
    return value_help_text + capture_thresholds_help() + value_help_tail;
}

std::string peak_help()
{
    return peak_help_text + sweep_thresholds_help() + peak_help_tail;
}

// A sweep both measures captures and judges the samples they give, so its help carries the two
// threshold texts that value and peak show one each.
std::string sweep_help()
{
    return sweep_help_text + capture_thresholds_help() + sweep_thresholds_help() + sweep_help_tail;
}

// A part of the image to measure instead of all of it.
struct region {
    // While this is false the four numbers below mean nothing and the whole image is measured.
    bool set = false;
    int x = 0, y = 0, w = 0, h = 0;
};

// Options that value and sweep share.
struct capture_options {
    // Handed to cal_fpal as given; the parser asks no more of it than that it is a whole number.
    int span = 0;
    bool decode = false;
    region roi;
};

// What take_capture_option did with an argument.
enum class taken {
    // With no, *i has not moved, so the caller can try its other options on the same argument.
    no,
    yes,
    stop
};

// Cuts the text at its first three commas and writes *roi once all four numbers have passed, so a
// bad text leaves the earlier region as it was. Whether the region fits an image is settled later,
// in measure_file, where the image's size is known.
bool parse_region(const std::string &text, region *roi)
{
    int numbers[4];
    std::size_t from = 0;
    for (int k = 0; k < 4; ++k) {
        // The fourth number has no comma after it, so the end of the text stands in for one. For
        // "10,20,300,200" the cuts fall at 2, 5, 9 and 13 and the pieces start at 0, 3, 6 and 10.
        // A fifth number would stay inside the last piece, which goes to parse_int whole.
        const std::size_t comma = k < 3 ? text.find(',', from) : text.size();
        if (comma == std::string::npos ||
            !parse_int(text.substr(from, comma - from), &numbers[k])) {
            return false;
        }
        from = comma + 1;
    }
    // An origin of 0 is a real column or row, but a width or height of 0 would leave nothing to
    // measure.
    if (numbers[0] < 0 || numbers[1] < 0 || numbers[2] < 1 || numbers[3] < 1) {
        return false;
    }
    *roi = region{true, numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

// Takes --help, --span, --decode or --roi at args[*i],
// advancing *i past it. On stop (after --help, or a bad value) *status is
// the exit status.
taken take_capture_option(const std::string &command, const std::string &help,
                          const arguments &args, std::size_t *i, capture_options *options,
                          int *status)
{
    std::string value, error;
    if (is_help(args[*i])) {
        std::fputs(help.c_str(), stdout);
        *status = exit_ok;
        return taken::stop;
    }
    if (is_option(args[*i], "--span")) {
        if (!option_value(args, i, "--span", &value, &error)) {
            *status = usage_error(command, error);
            return taken::stop;
        }
        // option_value has already moved *i past the number, which is why this branch and the one
        // for --roi return without advancing it, while --decode, having no value, steps on by
        // itself.
        if (!parse_int(value, &options->span)) {
            *status = usage_error(command, "--span needs a whole number, not '" + value + "'");
            return taken::stop;
        }
        return taken::yes;
    }
    if (is_option(args[*i], "--roi")) {
        if (!option_value(args, i, "--roi", &value, &error)) {
            *status = usage_error(command, error);
            return taken::stop;
        }
        if (!parse_region(value, &options->roi)) {
            *status = usage_error(command, "--roi needs X,Y,W,H: four whole numbers, X and Y 0 or "
                                           "more, W and H 1 or more, not '" +
                                               value + "'");
            return taken::stop;
        }
        return taken::yes;
    }
    if (args[*i] == "--decode") {
        options->decode = true;
        ++*i;
        return taken::yes;
    }
    return taken::no;
}

// The usage errors of value and sweep beyond their own arguments; exit_ok
// when there is none.
int shared_usage_errors(const std::string &command, const output_options &output,
                        const std::vector<std::string> &files)
{
    if (output.json && output.csv) {
        return usage_error(command, "--json and --csv: give one of them");
    }
    // Counted over the whole list, since a second read of the standard input would find it already
    // used up. A sweep passes the files of its --at pairs here, so the limit holds across settings
    // too.
    if (std::count(files.begin(), files.end(), std::string("-")) > 1) {
        return usage_error(command, "the standard input (-) can be read once only");
    }
    return exit_ok;
}

// One capture's value, or why it has none.
struct capture_result {
    std::string file;
    bool ok = false;
    // Means something only when ok is true; a failed capture keeps the 0, and the outputs test ok
    // before they show it.
    int value = 0;
    std::string error; // one line, without the file's name
    std::string kind;  // of error: missing, refused, unreadable, region, too_narrow, no_memory
    std::string cause; // of a refusal, in plain words
    capture_figures figures;
    std::vector<warning> warnings;
};

// Reads, loads, crops and measures one capture, in that order, and returns at the first step that
// fails with kind and error set. ok is set near the end, after the last of those returns, so a
// result with ok true has its value, figures and warnings filled. A failure does not end the
// command: the callers go on to the next file.
capture_result measure_file(const std::string &path, const capture_options &options)
{
    capture_result r;
    r.file = path;
    std::vector<unsigned char> file;
    std::string error;
    // Also with --decode: the same message for a missing file.
    bool missing = false;
    if (!read_file(path, &file, &error, &missing)) {
        r.kind = missing ? "missing" : "unreadable";
        // rfind from position 0 asks just whether the message starts with the path. That prefix is
        // cut because report_capture puts the name in front again, and the JSON and CSV have a
        // field of their own for it: "a.tif: no such file" becomes "no such file".
        r.error = error.rfind(path + ": ", 0) == 0 ? error.substr(path.size() + 2) : error;
        return r;
    }
    image48 image;
    input_error failure;
    file_form form;
    decode_error decode_failure;
    // The two loaders report failure through different types, so each failure is handled in a
    // branch of its own below. form is filled by the strict loader alone; with --decode it keeps
    // its initial values.
    const bool loaded = options.decode ? decode_capture(file, &image, &decode_failure)
                                       : load_accepted_tiff(file, &image, &failure, &form);
    if (!loaded && options.decode) {
        r.kind = "unreadable"; // every decode_fault: the capture cannot be read
        r.error = decode_failure.cause;
        return r;
    }
    if (!loaded) {
        r.cause = failure.cause;
        // Refused means that the reader's check turned the file down; other load failures, such as
        // rows that run past the end of the file, count as unreadable.
        r.kind = failure.refused ? "refused" : "unreadable";
        r.error = failure.message;
        if (failure.refused) {
            r.error = "refused by the reader: " + r.error;
        }
        if (!options.decode) {
            // An empty file has nothing libtiff could read either.
            std::string notes = failure.cause;
            // With a cause of "tiled" the brackets read "tiled; --decode reads it with libtiff
            // instead"; without a cause the hint stands alone, with no leading semicolon.
            if (!file.empty()) {
                notes += (notes.empty() ? "" : "; ") + std::string("--decode reads it with "
                                                                   "libtiff instead");
            }
            r.error += " (" + notes + ")";
        }
        return r;
    }
    if (options.roi.set) {
        const region &g = options.roi;
        // The sums are made in long long because both numbers come from the command line: an X of
        // 2147483647 plus a W of 1 does not fit an int. A region that ends exactly at the edge
        // passes, such as X 100 with W 300 in an image 400 wide.
        if (static_cast<long long>(g.x) + g.w > image.width ||
            static_cast<long long>(g.y) + g.h > image.height) {
            r.kind = "region";
            r.error = "the region " + std::to_string(g.x) + "," + std::to_string(g.y) + "," +
                      std::to_string(g.w) + "," + std::to_string(g.h) +
                      " does not lie inside the image of " + std::to_string(image.width) + " x " +
                      std::to_string(image.height) + " pixels";
            return r;
        }
        // The crop replaces the image, so the measurement, the figures and the width in the
        // too-narrow message all speak of the region from here on.
        image = crop_image48(image, g.x, g.y, g.w, g.h);
    }
    const int result = cal_fpal(options.span, image.header());
    // cal_fpal answers with the value or with a code in its place, so the two codes are taken out
    // before ok is set. Otherwise a -10 would be printed, and handed to the peak search, as if it
    // were a focus value.
    if (result == VORNELFOCUS_TOO_SMALL) {
        r.kind = "too_narrow";
        r.error = std::string(options.roi.set ? "the region" : "the image") + " is " +
                  std::to_string(image.width) +
                  " pixels wide, narrower than the 256 the focus value needs (result -10)";
        return r;
    }
    if (result == VORNELFOCUS_NO_MEMORY) {
        r.kind = "no_memory";
        r.error = "the library could not get memory for its working buffer (result -1)";
        return r;
    }
    r.ok = true;
    r.value = result;
    // Given the same cropped image and the same span as cal_fpal, so that the warnings judge what
    // was measured and not the whole file.
    r.figures = measure_capture(image, options.span);
    r.figures.decoded = options.decode;
    // A form without a sample count or bit depth is put down as 3 samples of 16 bits, the layout
    // that the strict reader takes.
    r.figures.file_samples = form.samples > 0 ? form.samples : 3;
    r.figures.file_bits = form.bits > 0 ? form.bits : 16;
    r.warnings = capture_warnings(r.figures, result);
    return r;
}

// The capture's error and warnings on standard error.
void report_capture(const std::string &command, const capture_result &r)
{
    if (!r.ok) {
        print_error(command, r.file + ": " + r.error);
    }
    print_warnings(command, r.file, r.warnings);
}

// The sizes are those of the measured image, so with --roi they are the region's and not the
// file's.
std::string json_figures(const capture_figures &f)
{
    return "{\"width\": " + std::to_string(f.width) + ", \"height\": " + std::to_string(f.height) +
           ", \"rows_measured\": " + std::to_string(f.rows_measured) +
           ", \"clipped_share\": " + json_number(f.clipped_share) +
           ", \"mean_green\": " + json_number(f.mean_green) + "}";
}

// The fields of one capture in a JSON object, after its opening brace.
std::string json_capture_fields(const capture_result &r)
{
    // A capture without a value has null here, not 0 or a result code, so that a reader of the
    // JSON cannot take a failure for a measurement. error, error_kind and cause go through
    // json_string_or_null, being empty when there is nothing to tell.
    return "\"file\": " + json_string(r.file) +
           ", \"value\": " + (r.ok ? std::to_string(r.value) : std::string("null")) +
           ", \"error\": " + json_string_or_null(r.error) +
           ", \"error_kind\": " + json_string_or_null(r.kind) +
           ", \"cause\": " + json_string_or_null(r.cause) +
           ", \"figures\": " + (r.ok ? json_figures(r.figures) : std::string("null")) +
           ", \"warnings\": " + json_warnings(r.warnings);
}

std::string fixed2(double value)
{
    char text[32];
    // snprintf stops at the size of the buffer, so a very large number would be cut short and not
    // run past the end.
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The confidence figure in words, for the text output.
std::string confidence_line(const sweep_verdict &v)
{
    // By the formula in the text, a peak value of 200 whose higher end is 50 gives 0.75, and a
    // higher end of 200 gives 0.00.
    return "confidence: " + fixed2(v.confidence) +
           " (1 - higher end value / peak value; 0: the peak is at an end, 1: both ends far "
           "below it)";
}

// The error of a command whose answer stands but whose picture could not
// be written: the exit status is then 1, and the JSON must say why.
std::string report_error(const std::string &report)
{
    return "the picture could not be written to " + report;
}

} // namespace

// Asks cal_f_peak for the setting and, when a report is wanted and there is a peak, draws the
// picture. The picture comes in by value, already holding its title, warnings and any names, and
// this copy gets the settings and values. Sample s of the picture must therefore belong to
// position[s] and value[s]. A picture that cannot be written leaves the answer as it is and is
// told through *report_failed.
int peak_with_report(const std::string &command, const int position[5], const int value[5],
                     const std::string &report, peak_picture picture, bool *report_failed)
{
    *report_failed = false;
    const int result = cal_f_peak(position[0], value[0], position[1], value[1], position[2],
                                  value[2], position[3], value[3], position[4], value[4]);
    // Without a peak nothing is drawn, and *report_failed stays false: the missing answer is the
    // error to report, not the missing picture.
    if (report.empty() || result == VORNELFOCUS_NO_PEAK) {
        return result;
    }
    for (int s = 0; s < 5; ++s) {
        picture.samples[s].setting = position[s];
        picture.samples[s].value = value[s];
    }
    std::string error;
    if (!write_peak_picture(report, picture, &error)) {
        print_error(command, error);
        *report_failed = true;
    }
    return result;
}

// Parses all arguments before it opens a file, then measures the files in the order given, telling
// errors and warnings as they come. The results are kept and printed to the standard output at the
// end, in one of the three forms.
int value_command(const arguments &args)
{
    const std::string command = "value";
    capture_options options;
    output_options output;
    // Settled before the loop, so that a usage error in an argument that stands ahead of --json is
    // already reported in the form asked for.
    set_json_errors(wants_json(args));
    std::vector<std::string> files;
    // The loop has no step of its own: whatever takes an argument moves i past it, some by two
    // places. A new branch that forgets to do so would loop for ever.
    for (std::size_t i = 0; i < args.size();) {
        if (args[i] == "--") { // the rest are files, also those named like options
            files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         args.end());
            break;
        }
        int status = exit_ok;
        const taken t = take_capture_option(command, value_help(), args, &i, &options, &status);
        if (t == taken::stop) {
            return status;
        }
        // The shared capture options are tried first; the output options are asked only when the
        // answer was no, so one argument is not taken twice.
        if (t == taken::yes || take_output_option(args, &i, true, &output)) {
            continue;
        }
        // The length test lets a lone "-" through to the files, where it names the standard input.
        if (args[i].size() > 1 && args[i][0] == '-') {
            return usage_error(command, "unknown option '" + args[i] + "'");
        }
        files.push_back(args[i++]);
    }
    if (files.empty()) {
        return usage_error(command, "needs a FILE");
    }
    if (const int status = shared_usage_errors(command, output, files); status != exit_ok) {
        return status;
    }

    std::vector<capture_result> results;
    int status = exit_ok;
    std::size_t warnings = 0;
    for (const std::string &file : files) {
        results.push_back(measure_file(file, options));
        const capture_result &r = results.back();
        report_capture(command, r);
        // Once a file has failed, the status stays a failure however many succeed after it, while
        // the loop still measures the rest.
        status = r.ok ? status : exit_failure;
        warnings += r.warnings.size();
    }
    status = final_status(status, output, warnings);

    if (output.json) {
        std::string out = "{\"command\": \"value\", \"span\": " + std::to_string(options.span) +
                          ", \"decode\": " + (options.decode ? "true" : "false") + ", \"files\": [";
        int failed = 0;
        for (std::size_t k = 0; k < results.size(); ++k) {
            out += (k == 0 ? "\n  {" : ",\n  {") + json_capture_fields(results[k]) + "}";
            failed += results[k].ok ? 0 : 1;
        }
        // A single file gives its own error; of several, the count is told, as in "2 of 3 files
        // have no value", and the reasons stay with the files.
        const std::string error = failed == 0 ? ""
                                  : results.size() == 1
                                      ? results[0].error
                                      : std::to_string(failed) + " of " +
                                            std::to_string(results.size()) + " files have no value";
        out += "\n], \"status\": " + std::to_string(status) +
               ", \"error\": " + json_string_or_null(error) + "}\n";
        std::fputs(out.c_str(), stdout);
    } else if (output.csv) {
        std::printf("file,value,error,warnings\n");
        for (const capture_result &r : results) {
            // The strings made inside the call live until the whole statement ends, so the
            // pointers from c_str() are still good when printf reads them. A failed file keeps its
            // row, with an empty value cell.
            std::printf("%s,%s,%s,%s\n", csv_cell(r.file).c_str(),
                        r.ok ? std::to_string(r.value).c_str() : "", csv_cell(r.error).c_str(),
                        csv_cell(warning_codes(r.warnings)).c_str());
        }
    } else if (results.size() == 1) {
        // A lone file that failed prints nothing here, its error having gone out through
        // report_capture, so a script that captures the output gets a number or nothing.
        if (results[0].ok) {
            std::printf("%d\n", results[0].value);
        }
    } else {
        for (const capture_result &r : results) {
            if (r.ok) {
                std::printf("%10d  %s\n", r.value, r.file.c_str());
            } else {
                std::printf("%10s  %s\n", "-", r.file.c_str());
            }
        }
    }
    return status;
}

// Takes ten numbers and judges them as five samples, with no file read. The verdict, with its
// confidence and warnings, comes from judge_sweep and the setting from cal_f_peak by way of
// peak_with_report; the two are computed apart from the same arrays.
int peak_command(const arguments &args)
{
    const std::string command = "peak";
    std::string report;
    output_options output;
    set_json_errors(wants_json(args));
    std::vector<int> numbers;
    for (std::size_t i = 0; i < args.size();) {
        std::string error;
        int number = 0;
        if (is_help(args[i])) {
            std::fputs(peak_help().c_str(), stdout);
            return exit_ok;
        } else if (take_report_option(args, &i, &report, &error)) {
            // take_report_option also answers true for a --report that it could not use, so the
            // error has to be looked at inside this branch.
            if (!error.empty()) {
                return usage_error(command, error);
            }
        } else if (take_output_option(args, &i, false, &output)) {
        } else if (parse_int(args[i], &number)) { // before options: -9999 is a value
            numbers.push_back(number);
            ++i;
        } else if (args[i].size() > 1 && args[i][0] == '-' && args[i][1] == '-') {
            // Just a double dash counts as an option here; a single one, as in "-x", falls to the
            // message about numbers, since a leading minus most likely meant a negative setting.
            return usage_error(command, "unknown option '" + args[i] + "'");
        } else {
            return usage_error(command, "'" + args[i] + "' is not a whole 32-bit number");
        }
    }
    if (numbers.size() != 10) {
        return usage_error(command, "needs five samples, ten numbers P1 V1 ... P5 V5, got " +
                                        std::to_string(numbers.size()) + " numbers");
    }
    int position[5], value[5];
    for (int s = 0; s < 5; ++s) {
        // Settings stand at the even places and values at the odd ones: sample 2 is numbers[4] and
        // numbers[5].
        position[s] = numbers[2 * s];
        value[s] = numbers[2 * s + 1];
    }
    bool report_failed = false;
    const sweep_verdict verdict =
        judge_sweep(std::vector<int>(position, position + 5), std::vector<int>(value, value + 5));
    peak_picture picture;
    picture.title = "Peak of five samples";
    picture.warnings = verdict.warnings;
    picture.confidence = verdict.confidence;
    const int result = peak_with_report(command, position, value, report, picture, &report_failed);
    // Named only when a picture was asked for, drawn and written; otherwise it stays empty, which
    // gives null in the JSON and no picture line in the text.
    const std::string written =
        report.empty() || report_failed || result == VORNELFOCUS_NO_PEAK ? "" : report;
    std::string error;
    int status = exit_ok;
    // Having no peak outranks the warnings: they are not printed on this path, and the status is a
    // failure whether or not --strict was given.
    if (result == VORNELFOCUS_NO_PEAK) {
        error = "no sample has a usable value (all are -9999 or less; result -9999)";
        print_error(command, error);
        status = exit_failure;
    } else {
        print_warnings(command, "", verdict.warnings);
        status =
            final_status(report_failed ? exit_failure : exit_ok, output, verdict.warnings.size());
        // The setting still stands, so this error is added to the JSON beside it and does not
        // replace it.
        if (report_failed) {
            error = report_error(report);
        }
    }
    if (output.json) {
        std::printf("{\"command\": \"peak\", \"best_setting\": %s, \"confidence\": %s, "
                    "\"ratio\": %s, \"warnings\": %s, \"picture\": %s, \"status\": %d, "
                    "\"error\": %s}\n",
                    result == VORNELFOCUS_NO_PEAK ? "null" : std::to_string(result).c_str(),
                    json_number(verdict.confidence).c_str(), json_number(verdict.ratio).c_str(),
                    json_warnings(verdict.warnings).c_str(), json_string_or_null(written).c_str(),
                    status, json_string_or_null(error).c_str());
    } else if (result != VORNELFOCUS_NO_PEAK) {
        std::printf("%d\n%s\n", result, confidence_line(verdict).c_str());
        if (!written.empty()) {
            std::printf("picture: %s\n", written.c_str());
        }
    }
    return status;
}

// Works in three stages: the arguments are parsed into settings and files, the files are measured,
// and five of the usable samples go to cal_f_peak. Captures keep their place in the order given
// throughout, so settings, files, results and used share one index k. The usable lists are
// shorter, and usable_index leads from them back to k.
int sweep_command(const arguments &args)
{
    const std::string command = "sweep";
    capture_options options;
    output_options output;
    set_json_errors(wants_json(args));
    std::string report;
    std::vector<int> settings;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size();) {
        std::string error, text;
        int status = exit_ok;
        const taken t = take_capture_option(command, sweep_help(), args, &i, &options, &status);
        if (t == taken::stop) {
            return status;
        }
        if (t == taken::yes || take_output_option(args, &i, true, &output)) {
            continue;
        }
        if (take_report_option(args, &i, &report, &error)) {
            if (!error.empty()) {
                return usage_error(command, error);
            }
        } else if (is_option(args[i], "--at")) {
            // One --at takes three arguments. option_value moves i past the setting, so i then
            // stands at the file or at the end of the list. The file is taken as it stands, even
            // when its name begins with a dash.
            int setting = 0;
            if (!option_value(args, &i, "--at", &text, &error)) {
                return usage_error(command, error);
            }
            if (!parse_int(text, &setting)) {
                return usage_error(command,
                                   "--at needs a whole-number setting, not '" + text + "'");
            }
            if (i >= args.size()) {
                return usage_error(command, "--at " + text + " needs a FILE after it");
            }
            settings.push_back(setting);
            files.push_back(args[i++]);
        } else {
            return usage_error(command,
                               "unexpected '" + args[i] + "': give each capture as --at P FILE");
        }
    }
    // This counts the captures named on the command line and is a usage error, told before a file
    // is read. The later test counts those that could be measured and ends in an ordinary failure,
    // with the table still printed.
    if (settings.size() < static_cast<std::size_t>(sweep_fewest)) {
        return usage_error(command, "needs five captures or more (--at P FILE), got " +
                                        std::to_string(settings.size()));
    }
    if (const int status = shared_usage_errors(command, output, files); status != exit_ok) {
        return status;
    }

    // Every capture measured; the usable ones go on.
    std::vector<capture_result> results;
    std::vector<int> usable_at, usable_value;
    // If capture 2 of six cannot be measured, this holds {0, 1, 3, 4, 5}, and sample 2 of the
    // usable lists is capture 3.
    std::vector<std::size_t> usable_index;
    std::size_t warnings = 0;
    for (std::size_t k = 0; k < files.size(); ++k) {
        results.push_back(measure_file(files[k], options));
        const capture_result &r = results.back();
        report_capture(command, r);
        // Captures that do not end up among the five count as well, so under --strict a warning on
        // an unused one still matters.
        warnings += r.warnings.size();
        if (r.ok) {
            usable_at.push_back(settings[k]);
            usable_value.push_back(r.value);
            usable_index.push_back(k);
        }
    }
    std::vector<bool> used(files.size(), false);
    int result = VORNELFOCUS_NO_PEAK;
    bool report_failed = false;
    std::string error;
    std::string written; // the picture's path, once it is written
    // Keeps its initial state when fewer than five captures are usable; the outputs then print
    // null or leave the cell empty instead of showing it.
    sweep_verdict verdict;
    if (usable_index.size() < static_cast<std::size_t>(sweep_fewest)) {
        error = "only " + std::to_string(usable_index.size()) + " of the " +
                std::to_string(files.size()) + " captures are usable; cal_f_peak needs five";
    } else {
        // Exactly five go in the order given; of more, the highest value and
        // its neighbours, in setting order.
        std::vector<std::size_t> five;
        if (usable_index.size() == static_cast<std::size_t>(sweep_fewest)) {
            five = {0, 1, 2, 3, 4};
        } else {
            five = choose_five(usable_at, usable_value);
        }
        int position[5], value[5];
        for (int s = 0; s < 5; ++s) {
            // five holds places in the usable lists, not capture numbers, so marking a capture as
            // used needs the extra step through usable_index.
            position[s] = usable_at[five[s]];
            value[s] = usable_value[five[s]];
            used[usable_index[five[s]]] = true;
        }
        // The verdict is drawn from all usable samples, whereas cal_f_peak below sees just the
        // five chosen.
        verdict = judge_sweep(usable_at, usable_value);
        peak_picture picture;
        picture.title = "Sweep of " + std::to_string(files.size()) + " captures";
        picture.warnings = verdict.warnings;
        picture.confidence = verdict.confidence;
        for (int s = 0; s < 5; ++s) {
            // The names follow the same order s as position and value, because peak_with_report
            // fills in the numbers by that index.
            const capture_result &r = results[usable_index[five[s]]];
            picture.samples[s].name = r.file;
            picture.samples[s].warnings = r.warnings;
        }
        for (std::size_t k = 0; k < results.size(); ++k) {
            const capture_result &r = results[k];
            if (!used[k]) {
                std::vector<warning> notes = r.warnings;
                if (!r.ok) {
                    // For a capture that failed, the reason is put first among its notes, with the
                    // kind as the warning's code, so that the picture can tell why it was left
                    // out.
                    notes.insert(notes.begin(), warning{r.kind, r.error});
                }
                // A failed capture has no value to draw and is passed with VORNELFOCUS_NO_PEAK in
                // its place.
                picture.others.push_back(
                    {settings[k], r.ok ? r.value : VORNELFOCUS_NO_PEAK, r.file, notes});
            }
        }
        result = peak_with_report(command, position, value, report, picture, &report_failed);
        if (!report.empty() && !report_failed && result != VORNELFOCUS_NO_PEAK) {
            written = report;
        }
        if (result == VORNELFOCUS_NO_PEAK) {
            error = "no capture has a usable value (result -9999)";
        }
    }
    int status = exit_ok;
    // Up to this point error is set only when there is no answer. A picture that failed is still
    // held in report_failed alone, so the warnings are printed in that case too.
    if (!error.empty()) {
        print_error(command, error);
        status = exit_failure;
    } else {
        print_warnings(command, "", verdict.warnings);
        warnings += verdict.warnings.size();
        status = final_status(report_failed ? exit_failure : exit_ok, output, warnings);
    }
    // Must be taken before the next step, which puts the picture's failure into error; taken after
    // it, a sweep with a good setting but no picture would be shown as unanswered.
    const bool answered = error.empty();
    if (report_failed) {
        error = report_error(report);
    }

    if (output.json) {
        std::string out = "{\"command\": \"sweep\", \"captures\": [";
        for (std::size_t k = 0; k < results.size(); ++k) {
            out += (k == 0 ? "\n  {" : ",\n  {") + std::string("\"setting\": ") +
                   std::to_string(settings[k]) + ", " + json_capture_fields(results[k]) +
                   ", \"used\": " + (used[k] ? "true" : "false") + "}";
        }
        std::string five;
        // Walks the captures in the order given, so the five settings are listed in that order and
        // not sorted. A setting used twice is listed twice.
        for (std::size_t k = 0; k < results.size(); ++k) {
            if (used[k]) {
                five += (five.empty() ? "" : ", ") + std::to_string(settings[k]);
            }
        }
        out += "\n], \"five_settings\": [" + five +
               "], \"best_setting\": " + (answered ? std::to_string(result) : std::string("null")) +
               ", \"confidence\": " + (answered ? json_number(verdict.confidence) : "null") +
               ", \"ratio\": " + (answered ? json_number(verdict.ratio) : "null") +
               ", \"warnings\": " + json_warnings(verdict.warnings) +
               ", \"picture\": " + json_string_or_null(written) +
               ", \"status\": " + std::to_string(status) +
               ", \"error\": " + json_string_or_null(error) + "}\n";
        std::fputs(out.c_str(), stdout);
        return status;
    }
    if (output.csv) {
        std::printf("setting,value,used,file,error,warnings,best_setting,confidence\n");
        // The answer belongs to the whole sweep but is repeated on each row, which keeps the table
        // at one width; without an answer both cells stay empty.
        const std::string best = answered ? std::to_string(result) : "";
        const std::string confidence = answered ? fixed2(verdict.confidence) : "";
        for (std::size_t k = 0; k < results.size(); ++k) {
            const capture_result &r = results[k];
            std::printf("%d,%s,%s,%s,%s,%s,%s,%s\n", settings[k],
                        r.ok ? std::to_string(r.value).c_str() : "", used[k] ? "yes" : "no",
                        csv_cell(r.file).c_str(), csv_cell(r.error).c_str(),
                        csv_cell(warning_codes(r.warnings)).c_str(), best.c_str(),
                        confidence.c_str());
        }
        return status;
    }
    std::printf("%10s %10s  %-4s  %s\n", "setting", "value", "five", "file");
    for (std::size_t k = 0; k < results.size(); ++k) {
        const capture_result &r = results[k];
        // The value column shows the kind of failure for a capture without a value. The field pads
        // to ten characters and does not cut, and the longest kinds, "unreadable" and
        // "too_narrow", fill it exactly.
        const std::string shown = r.ok ? std::to_string(r.value) : r.kind;
        std::printf("%10d %10s  %-4s  %s\n", settings[k], shown.c_str(), used[k] ? "*" : "",
                    r.file.c_str());
    }
    // The table above is printed even without an answer, so the user sees which captures failed;
    // the reason itself has gone to print_error.
    if (answered) {
        std::printf("best setting: %d (cal_f_peak of the five marked *)\n", result);
        std::printf("%s\n", confidence_line(verdict).c_str());
        if (!written.empty()) {
            std::printf("picture: %s\n", written.c_str());
        }
    }
    return status;
}

} // namespace vftool

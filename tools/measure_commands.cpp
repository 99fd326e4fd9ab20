// vornelfocus value, peak and sweep: the single-capture measures.
#include "commands.h"
#include "inputs.h"
#include "png_out.h"
#include "reports.h"

#include "vornelfocus.h"

#include <cstdio>

namespace vftool {

namespace {

const char *const value_help =
    "usage: vornelfocus value [--span N] [--decode] FILE\n"
    "\n"
    "Prints the focus value (cal_fpal) of one capture held in a TIFF file:\n"
    "the mean difference of neighbouring green column means of its first 100\n"
    "rows, in tenths of a sample unit. Larger is sharper.\n"
    "\n"
    "  --span N   the span level handed to cal_fpal: 70 or less (the default,\n"
    "             0) measures the middle four fifths of the width, above 70\n"
    "             the middle third\n"
    "  --decode   read the file with libtiff (compressed, big-endian, tiled,\n"
    "             8-bit samples scaled to 16 bits); without it the file must\n"
    "             be in the form the library's own reader accepts (little-\n"
    "             endian, uncompressed, three 16-bit samples a pixel, rows one\n"
    "             after another from the first strip)\n"
    "\n"
    "The image must be at least 256 pixels wide.\n"
    "Exit status: 0 with a value; 1 when the file is missing, unreadable,\n"
    "refused or too narrow; 2 for wrong arguments.\n";

const char *const peak_help =
    "usage: vornelfocus peak [--report OUT.png] P1 V1 P2 V2 P3 V3 P4 V4 P5 V5\n"
    "\n"
    "Prints the setting of best focus (cal_f_peak) from five samples, each a\n"
    "focus setting followed by the focus value measured there, in any order.\n"
    "A value of -9999 or less marks a sample without a usable measurement.\n"
    "\n"
    "  --report OUT  plot the samples, both chords across the peak and their\n"
    "                midpoints, and the result, as a PNG file\n"
    "\n"
    "Exit status: 0 with a setting; 1 when no value is above -9999; 2 for\n"
    "wrong arguments.\n";

const char *const sweep_help =
    "usage: vornelfocus sweep [--span N] [--decode] [--report OUT.png] --at P FILE ...\n"
    "\n"
    "Five captures at known focus settings: prints each one's focus value\n"
    "(cal_fpal) and then the best setting from the five (cal_f_peak), in one\n"
    "table.\n"
    "\n"
    "  --at P FILE   a capture taken at setting P; give exactly five\n"
    "  --span N      as for vornelfocus value\n"
    "  --decode      as for vornelfocus value\n"
    "  --report OUT  the peak picture, as for vornelfocus peak\n"
    "\n"
    "Exit status: 0 with a setting; 1 when a file is missing, unreadable,\n"
    "refused or too narrow, or no value is usable; 2 for wrong arguments.\n";

// Options that value and sweep share.
struct capture_options {
    int span = 0;
    bool decode = false;
};

// What take_capture_option did with an argument.
enum class taken {
    no,
    yes,
    stop
};

// Takes --help, --span or --decode at args[*i], advancing *i past it. On
// stop (after --help, or a bad value) *status is the exit status.
taken take_capture_option(const std::string &command, const char *help, const arguments &args,
                          std::size_t *i, capture_options *options, int *status)
{
    std::string value, error;
    if (is_help(args[*i])) {
        std::fputs(help, stdout);
        *status = exit_ok;
        return taken::stop;
    }
    if (is_option(args[*i], "--span")) {
        if (!option_value(args, i, "--span", &value, &error)) {
            *status = usage_error(command, error);
            return taken::stop;
        }
        if (!parse_int(value, &options->span)) {
            *status = usage_error(command, "--span needs a whole number, not '" + value + "'");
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

// The focus value of one capture file, or false after printing why not.
bool capture_value(const std::string &command, const std::string &path,
                   const capture_options &options, int *value)
{
    image48 image;
    input_error failure;
    bool loaded = false;
    std::vector<unsigned char> file;
    std::string error;
    if (!read_file(path, &file,
                   &error)) { // also with --decode: the same message for a missing file
        print_error(command, error);
        return false;
    }
    if (options.decode) {
        loaded = decode_tiff(path, &image, &failure);
    } else {
        loaded = load_accepted_tiff(file, &image, &failure);
        if (!loaded) {
            failure.message = (failure.refused ? "refused by the reader: " : "") + failure.message +
                              " (--decode reads it with libtiff instead)";
        }
    }
    if (!loaded) {
        print_error(command, path + ": " + failure.message);
        return false;
    }
    const int result = cal_fpal(options.span, image.header());
    if (result == -10) {
        print_error(command,
                    path + ": the image is " + std::to_string(image.width) +
                        " pixels wide, narrower than the 256 the focus value needs (result -10)");
        return false;
    }
    if (result == -1) {
        print_error(command,
                    path + ": the library could not get memory for its working buffer (result -1)");
        return false;
    }
    *value = result;
    return true;
}

} // namespace

int peak_with_report(const std::string &command, const int position[5], const int value[5],
                     const std::string &report, const std::string &title, const int *true_position,
                     bool *report_failed)
{
    *report_failed = false;
    const int result = cal_f_peak(position[0], value[0], position[1], value[1], position[2],
                                  value[2], position[3], value[3], position[4], value[4]);
    if (report.empty() || result == -9999) {
        return result;
    }
    const peak_geometry geometry = find_peak_geometry(position, value);
    std::string error;
    if (!write_png(report, draw_peak_report(geometry, result, title, true_position), &error)) {
        print_error(command, error);
        *report_failed = true;
    }
    return result;
}

int value_command(const arguments &args)
{
    const std::string command = "value";
    capture_options options;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size();) {
        int status = exit_ok;
        const taken t = take_capture_option(command, value_help, args, &i, &options, &status);
        if (t == taken::stop) {
            return status;
        }
        if (t == taken::yes) {
            continue;
        }
        if (args[i].size() > 1 && args[i][0] == '-') {
            return usage_error(command, "unknown option '" + args[i] + "'");
        }
        files.push_back(args[i++]);
    }
    if (files.size() != 1) {
        return usage_error(command, "needs exactly one FILE, got " + std::to_string(files.size()));
    }
    int value = 0;
    if (!capture_value(command, files[0], options, &value)) {
        return exit_failure;
    }
    std::printf("%d\n", value);
    return exit_ok;
}

int peak_command(const arguments &args)
{
    const std::string command = "peak";
    std::string report;
    std::vector<int> numbers;
    for (std::size_t i = 0; i < args.size();) {
        std::string error;
        int number = 0;
        if (is_help(args[i])) {
            std::fputs(peak_help, stdout);
            return exit_ok;
        } else if (is_option(args[i], "--report")) {
            if (!option_value(args, &i, "--report", &report, &error)) {
                return usage_error(command, error);
            }
        } else if (parse_int(args[i], &number)) { // before options: -9999 is a value
            numbers.push_back(number);
            ++i;
        } else if (args[i].size() > 1 && args[i][0] == '-' && args[i][1] == '-') {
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
        position[s] = numbers[2 * s];
        value[s] = numbers[2 * s + 1];
    }
    bool report_failed = false;
    const int result =
        peak_with_report(command, position, value, report, "FIVE SAMPLES", nullptr, &report_failed);
    if (result == -9999) {
        print_error(command, "no sample has a usable value (all are -9999 or less; result -9999)");
        return exit_failure;
    }
    std::printf("%d\n", result);
    return report_failed ? exit_failure : exit_ok;
}

int sweep_command(const arguments &args)
{
    const std::string command = "sweep";
    capture_options options;
    std::string report;
    std::vector<int> settings;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size();) {
        std::string error, text;
        int status = exit_ok;
        const taken t = take_capture_option(command, sweep_help, args, &i, &options, &status);
        if (t == taken::stop) {
            return status;
        }
        if (t == taken::yes) {
            continue;
        }
        if (is_option(args[i], "--report")) {
            if (!option_value(args, &i, "--report", &report, &error)) {
                return usage_error(command, error);
            }
        } else if (is_option(args[i], "--at")) {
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
    if (settings.size() != 5) {
        return usage_error(command, "needs five captures (--at P FILE), got " +
                                        std::to_string(settings.size()));
    }
    int value[5];
    for (int s = 0; s < 5; ++s) {
        if (!capture_value(command, files[s], options, &value[s])) {
            return exit_failure;
        }
    }
    bool report_failed = false;
    const int result = peak_with_report(command, settings.data(), value, report,
                                        "SWEEP OF FIVE CAPTURES", nullptr, &report_failed);
    std::printf("%10s %10s  %s\n", "setting", "value", "file");
    for (int s = 0; s < 5; ++s) {
        std::printf("%10d %10d  %s\n", settings[s], value[s], files[s].c_str());
    }
    if (result == -9999) {
        print_error(command, "no capture has a usable value (result -9999)");
        return exit_failure;
    }
    std::printf("best setting: %d\n", result);
    return report_failed ? exit_failure : exit_ok;
}

} // namespace vftool

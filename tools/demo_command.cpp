// vornelfocus demo: a synthetic focus scan and a five-capture sweep, fed to
// the library as a host would, next to the answers known from how they were
// made.
#include "commands.h"
#include "inputs.h"
#include "output.h"
#include "reports.h"
#include "synthetic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vftool {

namespace {

// The figures in this text (768 lines, 2048 pixels, six calls, 0 to 767, default 300, seed 1) are
// typed by hand, so a change to the constants below or to the defaults in demo_command must be
// repeated here.
const char *const demo_help =
    "usage: vornelfocus demo [--report DIR [--format F]] [--captures DIR] [--line N]\n"
    "                        [--seed N] [--json] [--strict]\n"
    "\n"
    "Needs no input. Builds a synthetic focus-scan capture (a textured scene\n"
    "in 768 lines of 2048 RGB+IR pixels, in focus around one known line and\n"
    "blurring away from it), feeds it in six f_set_pos calls as a host would\n"
    "and prints the focus line next to the true sharpest line. Then measures\n"
    "five synthetic captures of a bar target at known focus settings\n"
    "(cal_fpal) and prints the best setting (cal_f_peak) next to the true one.\n"
    "\n"
    "  --report DIR    write scan.png and sweep.png, the pictures of why, there\n"
    "  --format F      the pictures' format: png (the default), svg or pdf\n"
    "  --captures DIR  write the synthetic inputs there: scan-1.raw ... scan-6.raw\n"
    "                  (for vornelfocus scan --raw 2048 --samples 4), the same\n"
    "                  lines as scan.tif (RGB, for vornelfocus scan) and\n"
    "                  sweep-SETTING.tif (for vornelfocus value and sweep)\n"
    "                  (either folder is made, with the folders above it, if\n"
    "                  missing)\n"
    "  --line N        the line in focus, 0 to 767 (default 300); the band\n"
    "                  scoring favours middle bands, so a line far from the\n"
    "                  middle may lose to them\n"
    "  --seed N        the scene's random seed (default 1)\n"
    "  --json          one JSON document: both runs, the true answers, the\n"
    "                  confidence and the warnings\n"
    "  --strict        exit status 3 when there is any warning\n"
    "\n"
    "The warnings are those of vornelfocus scan and sweep.\n"
    "Exit status: 0 when both runs gave an answer; 1 when a file could not be\n"
    "written; 2 for wrong arguments; 3 for warnings under --strict.\n";

// scan_calls must divide scan_lines: 768 / 6 is exactly 128 lines a call. With a remainder, the
// last lines would be in scan.tif but in none of the pieces.
constexpr int scan_width_px = 2048;
constexpr int scan_lines = 768;
constexpr int scan_calls = 6;
constexpr int capture_width = 1024;
constexpr int capture_height = 120;
// The true best setting is deliberately not one of the five captured ones: 1230 lies between 1200
// and 1300, so naming the best capture's own setting would not equal it.
constexpr int best_setting = 1230;
constexpr int settings[5] = {1000, 1100, 1200, 1300, 1400};

// The folder and any missing folders above it, as mkdir -p makes them.
bool make_directory(const std::string &path, std::string *error)
{
    // The error_code overloads report failures without throwing. create_directories also returns
    // false for a folder that already exists, so its result is ignored and is_directory decides.
    std::error_code failure;
    std::filesystem::create_directories(path, failure);
    if (!failure && std::filesystem::is_directory(path, failure)) {
        return true;
    }
    *error = "cannot make directory " + path + ": " +
             (failure ? failure.message() : std::string("a file of that name is in the way"));
    return false;
}

// A file that cannot be opened leaves the stream in a failed state, in which write does nothing,
// so the one test after the write catches that case too.
bool write_bytes(const std::string &path, const void *data, std::size_t size, std::string *error)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

// Runs in a fixed order: options, folders, scan, sweep, pictures, warnings, then the results as
// JSON or text. Wrong arguments return through usage_error before anything is made; later failures
// return through fail, and files already written by then stay where they are.
int demo_command(const arguments &args)
{
    const std::string command = "demo";
    std::string report_dir, captures_dir, format;
    int sharp_line = 300;
    int seed = 1;
    output_options output;
    // Set before the loop, since a usage error may end the command before the loop has reached
    // --json.
    set_json_errors(wants_json(args));
    // The loop header has no increment: take_output_option and option_value get the address of i
    // and move it past what they consumed.
    for (std::size_t i = 0; i < args.size();) {
        std::string value, error;
        if (take_output_option(args, &i, false, &output)) {
            continue;
        }
        if (is_help(args[i])) {
            std::fputs(demo_help, stdout);
            return exit_ok;
        } else if (is_option(args[i], "--report")) {
            if (!option_value(args, &i, "--report", &report_dir, &error)) {
                return usage_error(command, error);
            }
        } else if (is_option(args[i], "--format")) {
            if (!option_value(args, &i, "--format", &format, &error)) {
                return usage_error(command, error);
            }
            // An empty value is refused here as well, so an empty format after the loop can only
            // mean that the option was not given, which selects png.
            if (format != "png" && format != "svg" && format != "pdf") {
                return usage_error(command,
                                   "--format must be png, svg or pdf, not '" + format + "'");
            }
        } else if (is_option(args[i], "--captures")) {
            if (!option_value(args, &i, "--captures", &captures_dir, &error)) {
                return usage_error(command, error);
            }
        } else if (is_option(args[i], "--line")) {
            if (!option_value(args, &i, "--line", &value, &error)) {
                return usage_error(command, error);
            }
            if (!parse_int(value, &sharp_line) || sharp_line < 0 || sharp_line >= scan_lines) {
                return usage_error(command, "--line must be 0 to 767, not '" + value + "'");
            }
        } else if (is_option(args[i], "--seed")) {
            // The seed is cast to unsigned where it is used. That is well defined for a negative
            // int too: -1 becomes 4294967295 with 32-bit integers.
            if (!option_value(args, &i, "--seed", &value, &error) || !parse_int(value, &seed)) {
                return usage_error(command, "--seed needs a whole number");
            }
        } else {
            return usage_error(command, "unexpected '" + args[i] + "'");
        }
    }
    // Tested after the loop so that --format and --report may come in either order.
    if (!format.empty() && report_dir.empty()) {
        return usage_error(command, "--format applies to the pictures: give --report DIR too");
    }
    std::string extension = ".";
    extension += format.empty() ? std::string("png") : format;
    std::string error;
    // A failure after the options: the message, and the JSON document of it.
    const auto fail = [&](const std::string &message) {
        // The status in this document is a literal 1 and has to stay equal to exit_failure, which
        // the process returns.
        print_error(command, message);
        if (output.json) {
            std::printf("{\"command\": \"demo\", \"status\": 1, \"error\": %s}\n",
                        json_string(message).c_str());
        }
        return exit_failure;
    };
    // Both folders are made before any capture is built, so an unusable path ends the command
    // early. An empty name means the option was not given.
    for (const std::string &dir : {report_dir, captures_dir}) {
        if (!dir.empty() && !make_directory(dir, &error)) {
            return fail(error);
        }
    }

    // The scan, in six calls of 128 lines as a host hands them over.
    const focus_scan_capture capture =
        make_focus_scan(scan_width_px, scan_lines, sharp_line, static_cast<unsigned>(seed));
    // Each piece points into capture.samples and owns nothing, so capture has to stay alive and
    // unchanged for as long as the pieces are read.
    std::vector<scan_piece> pieces;
    const int lines_per_call = scan_lines / scan_calls;
    // Counted in 16-bit samples, not bytes: 128 lines x 2048 pixels x 4 samples = 1,048,576, which
    // makes each piece 2,097,152 bytes.
    const std::size_t call_samples = static_cast<std::size_t>(lines_per_call) * scan_width_px * 4;
    for (int c = 0; c < scan_calls; ++c) {
        scan_piece piece;
        piece.label = "scan-" + std::to_string(c + 1) + ".raw";
        piece.data =
            reinterpret_cast<const unsigned char *>(capture.samples.data() + call_samples * c);
        piece.size = call_samples * 2;
        piece.width = scan_width_px;
        piece.samples = 4;
        piece.line_count = lines_per_call;
        pieces.push_back(piece);
        if (!captures_dir.empty() &&
            !write_bytes(captures_dir + "/" + piece.label, piece.data, piece.size, &error)) {
            return fail(error);
        }
    }
    if (!captures_dir.empty()) {
        // The same lines as one 48-bit TIFF file, the infrared sample left out.
        image48 whole = make_image48(scan_width_px, scan_lines);
        for (int y = 0; y < scan_lines; ++y) {
            for (int x = 0; x < scan_width_px; ++x) {
                const std::uint16_t *from =
                    capture.samples.data() + (static_cast<std::size_t>(y) * scan_width_px + x) * 4;
                std::copy(from, from + 3, whole.pixel(x, y));
            }
        }
        if (!write_tiff48(captures_dir + "/scan.tif", whole, &error)) {
            return fail(error);
        }
    }
    scan_outcome scan;
    if (!run_scan(pieces, &scan, &error)) {
        return fail(error);
    }
    // A disagreement ends the demo here, before any focus line is printed beside the true one or
    // drawn in a picture.
    if (!scan_agrees(command, scan)) {
        return fail("the entry points and the band scoring disagree");
    }
    // Used only for the text output. For 768 rows it is 768 / 112 = 6.86 lines, which is rounded
    // up to 7 when the distance is judged below.
    const double spacing = scan.rows / 112.0;
    const int off = std::abs(scan.tool_result - sharp_line);
    const std::vector<warning> scan_warned = judge_scan_result(scan);

    // The sweep: five captures of a bar target at known settings.
    int value[5];
    // All five captures get the same seed, so the setting is the one argument that changes between
    // them. The value at index s belongs to settings[s] from here to the output.
    for (int s = 0; s < 5; ++s) {
        const image48 image = make_sweep_capture(capture_width, capture_height, settings[s],
                                                 best_setting, static_cast<unsigned>(seed) + 1000u);
        // Measured from the image in memory, so the values are the same with or without
        // --captures.
        value[s] = cal_fpal(0, image.header());
        if (!captures_dir.empty() &&
            !write_tiff48(captures_dir + "/sweep-" + std::to_string(settings[s]) + ".tif", image,
                          &error)) {
            return fail(error);
        }
    }
    const std::string sweep_png = report_dir.empty() ? "" : report_dir + "/sweep" + extension;
    bool report_failed = false;
    // Judged before the peak is found because the picture that goes into peak_with_report has to
    // carry these warnings and this confidence.
    const sweep_verdict verdict =
        judge_sweep(std::vector<int>(settings, settings + 5), std::vector<int>(value, value + 5));
    peak_picture sweep_picture;
    sweep_picture.title = "Demo sweep: five synthetic captures of a bar target, best at " +
                          std::to_string(best_setting);
    sweep_picture.true_setting = best_setting;
    sweep_picture.warnings = verdict.warnings;
    sweep_picture.confidence = verdict.confidence;
    for (int s = 0; s < 5; ++s) {
        // The picture names a file only if one was written; otherwise it says which synthetic
        // capture the value came from.
        sweep_picture.samples[s].name =
            captures_dir.empty() ? "synthetic capture at setting " + std::to_string(settings[s])
                                 : captures_dir + "/sweep-" + std::to_string(settings[s]) + ".tif";
    }
    // Called without --report too, since the best setting comes from here. A picture that could
    // not be written is told through report_failed and not by the returned setting.
    const int best =
        peak_with_report(command, settings, value, sweep_png, sweep_picture, &report_failed);

    std::string scan_png;
    if (!report_dir.empty()) {
        scan_png = report_dir + "/scan" + extension;
        // The sweep picture's failure is acted on before the scan picture is drawn, so the message
        // names the first file that failed.
        if (report_failed) {
            return fail("cannot write " + sweep_png);
        }
        scan_picture picture;
        picture.title =
            "Demo scan: a synthetic capture, sharpest at line " + std::to_string(sharp_line);
        picture.true_line = sharp_line;
        picture.warnings = scan_warned;
        for (const scan_piece &piece : pieces) {
            picture.inputs.push_back(captures_dir.empty()
                                         ? piece.label + " (made in memory; --captures writes it)"
                                         : captures_dir + "/" + piece.label);
        }
        if (!write_scan_picture(scan_png, scan, picture, &error)) {
            return fail(error);
        }
    }
    // Reached only when every requested file was written; a failure above returns without the
    // warnings.
    print_warnings(command, "scan", scan_warned);
    print_warnings(command, "sweep", verdict.warnings);
    // The counts of both runs are added, so under --strict one warning in either the scan or the
    // sweep is enough to change the exit status.
    const int status = final_status(exit_ok, output, scan_warned.size() + verdict.warnings.size());

    if (output.json) {
        std::string values;
        for (int s = 0; s < 5; ++s) {
            // The separator goes before each entry except the first, which gives {"setting": 1000,
            // ...}, {"setting": 1100, ...} with no trailing comma.
            values += (s == 0 ? "" : ", ") + std::string("{\"setting\": ") +
                      std::to_string(settings[s]) + ", \"value\": " + std::to_string(value[s]) +
                      "}";
        }
        // The arguments must follow the order of the placeholders. The strings behind the c_str()
        // calls are temporaries that live until printf returns. "captures" appears twice on
        // different levels: inside "sweep" it is the list of measured values, at the top level the
        // folder.
        std::printf("{\"command\": \"demo\", \"scan\": {\"true_line\": %d, \"focus_line\": %d, "
                    "\"chosen_band\": %d, \"lines_off\": %d, \"warnings\": %s}, \"sweep\": "
                    "{\"true_best_setting\": %d, \"captures\": [%s], \"best_setting\": %d, "
                    "\"confidence\": %s, \"warnings\": %s}, \"pictures\": %s, "
                    "\"scan_picture\": %s, \"sweep_picture\": %s, \"captures\": %s, "
                    "\"status\": %d, \"error\": null}\n",
                    sharp_line, scan.tool_result, scan.scores.chosen_band, off,
                    json_warnings(scan_warned).c_str(), best_setting, values.c_str(), best,
                    json_number(verdict.confidence).c_str(),
                    json_warnings(verdict.warnings).c_str(),
                    json_string_or_null(report_dir).c_str(), json_string_or_null(scan_png).c_str(),
                    json_string_or_null(sweep_png).c_str(),
                    json_string_or_null(captures_dir).c_str(), status);
        // Returns before the text report, so that the output stays a single JSON document.
        return status;
    }
    std::printf("scan: %d lines of %d RGB+IR pixels in %d calls of f_set_pos\n", scan_lines,
                scan_width_px, scan_calls);
    std::printf("true sharpest line: %d\n", sharp_line);
    std::printf("focus line: %d\n", scan.tool_result);
    std::printf("band: %d of 80 (bands %.1f lines apart)\n", scan.scores.chosen_band, spacing);
    // The distance is whole lines, so the spacing is rounded up before the comparison: with bands
    // 6.86 lines apart, 7 lines off still counts as within one band and 8 does not.
    std::printf("within one band: %s (%d lines off)\n", off <= std::ceil(spacing) ? "yes" : "no",
                off);
    std::printf("true best setting: %d\n", best_setting);
    std::printf("%10s %10s\n", "setting", "value");
    for (int s = 0; s < 5; ++s) {
        std::printf("%10d %10d\n", settings[s], value[s]);
    }
    std::printf("best setting: %d\n", best);
    std::printf("confidence: %.2f\n", verdict.confidence);
    if (!report_dir.empty()) {
        std::printf("scan picture: %s\nsweep picture: %s\n", scan_png.c_str(), sweep_png.c_str());
    }
    if (!captures_dir.empty()) {
        std::printf("captures: %s\n", captures_dir.c_str());
    }
    return status;
}

} // namespace vftool

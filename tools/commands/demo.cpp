// vornelfocus demo: a synthetic focus scan and a five-capture sweep, fed to
// the library as a host would, next to the answers known from how they were
// made.
#include "commands/commands.h"
#include "decode/tiff_write.h"
#include "inputs/synthetic.h"
#include "measure/scan.h"
#include "measure/sweep.h"
#include "output/encoder.h"
#include "output/exit_codes.h"
#include "output/messages.h"
#include "output/standard_output.h"
#include "parser/report_option.h"
#include "pictures/peak_picture.h"
#include "presenters/capture.h"
#include "presenters/scan.h"
#include "presenters/sweep.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vftool {

namespace {

// The figures in this text are typed in, not derived: the 2048 pixels, the six calls and the
// defaults 300 and 1 repeat scan_width_px, scan_calls and demo_options, and have to be changed
// together with them.
const char *const demo_help =
    "usage: vornelfocus demo [--report DIR [--format F]] [--captures DIR] [--line N]\n"
    "                        [--seed N] [--json] [--strict]\n"
    "\n"
    "Needs no input. Builds a synthetic focus-scan capture (a textured scene\n"
    "in 768 lines of 2048 RGB+IR pixels, in focus around one known line and\n"
    "blurring away from it), feeds it in six f_set_pos calls as a host would\n"
    "and prints the focus line next to the true sharpest line. Then measures\n"
    "five synthetic captures of a bar target at known focus settings\n"
    "(cal_fpal_report) and prints the best setting (cal_f_peak_report) next to\n"
    "the true one.\n"
    "\n"
    "  --report DIR    write scan.png and sweep.png, the pictures of why, there\n"
    "  --format F      the pictures' format: png (the default), svg or pdf\n"
    "  --captures DIR  write the synthetic inputs there: scan-1.raw ... scan-6.raw\n"
    "                  (for vornelfocus scan --raw 2048 --samples 4), the same\n"
    "                  lines as scan.tif (RGB, for vornelfocus scan) and\n"
    "                  sweep-SETTING.tif (for vornelfocus value, and sweep DIR)\n"
    "                  (either folder is made, with the folders above it, if\n"
    "                  missing)\n"
    "  --line N        the line in focus, 0 to 767 (default 300); the band\n"
    "                  scoring favours middle bands, so a line far from the\n"
    "                  middle may lose to them\n"
    "  --seed N        the scene's random seed (default 1)\n"
    "  --json          one JSON document: both runs, the true answers, the\n"
    "                  verdicts, the confidence and the warnings\n"
    "  --strict        exit status 3 when there is any warning\n"
    "\n"
    "The warnings are those of vornelfocus scan and sweep.\n"
    "Exit status: 0 when both runs gave an answer; 1 when a file could not be\n"
    "written; 2 for wrong arguments; 3 for warnings under --strict.\n";

constexpr int scan_width_px = 2048;
// Must divide the number of lines without a remainder, as 768 / 6 = 128 does; otherwise the last
// lines would belong to no call.
constexpr int scan_calls = 6;
constexpr int capture_width = 1024;
constexpr int capture_height = 120;
// Lies between the captures at 1200 and 1300, so the true best setting is not itself one of the
// five.
constexpr int best_setting = 1230;
// The order counts: captures, thumbnails and settings are matched by index from here on. Should
// VORNELFOCUS_PEAK_SAMPLES grow, the entries not listed would be 0.
constexpr int settings[VORNELFOCUS_PEAK_SAMPLES] = {1000, 1100, 1200, 1300, 1400};

// The folder and any missing folders above it, as mkdir -p makes them.
bool make_directory(const std::string &path, std::string *error)
{
    // The error_code forms report a failure here instead of throwing.
    std::error_code failure;
    std::filesystem::create_directories(path, failure);
    // create_directories returns false for a folder that is already there, so its result is
    // ignored and the folder itself is tested. A path that exists as something else ends in the
    // second wording below.
    if (!failure && std::filesystem::is_directory(path, failure)) {
        return true;
    }
    *error = "cannot make directory " + path + ": " +
             (failure ? failure.message() : std::string("a file of that name is in the way"));
    return false;
}

// Replaces a file of that name. On failure the error is filled in and a partly written file may
// stay behind.
bool write_bytes(const std::string &path, const void *data, std::size_t size, std::string *error)
{
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(data, 1, size, out) == size;
    // Kept before fclose, which may set errno anew and hide why the write fell short.
    const int cause = errno;
    // fclose comes first in the test so that the file is closed after a short write too. Its own
    // result matters because buffered bytes may reach the disk, and fail, only then. The message
    // uses the saved cause for a short write and the fresh errno for a failed close.
    if (std::fclose(out) != 0 || !written) {
        *error = "cannot write " + path + ": " + std::strerror(written ? errno : cause);
        return false;
    }
    return true;
}

// An empty string means that the option was not given; demo_command and its helpers test for that
// to decide whether files and pictures are written.
struct demo_options {
    std::string report_dir, captures_dir, format;
    int sharp_line = 300;
    int seed = 1;
};

// The band's spacing in lines, from the bands' own start lines.
double band_spacing(const vornelfocus_scan_report &r)
{
    // One band has no spacing, and the division below would be by zero.
    if (r.band_count < 2) {
        return 0.0;
    }
    return static_cast<double>(r.bands[r.band_count - 1].start_line - r.bands[0].start_line) /
           (r.band_count - 1);
}

// The sweep's five captures measured, and written when asked.
bool measure_sweep(const demo_options &o, std::vector<capture_measurement> *captures,
                   std::vector<image_preview> *thumbnails, std::string *error)
{
    for (const int setting : settings) {
        // The five captures share one seed, so they differ by their setting alone. The offset
        // keeps it apart from the scan's seed: --seed 1 gives 1 there and 1001 here.
        const image48 image =
            make_sweep_capture(capture_width, capture_height, setting, best_setting,
                               static_cast<unsigned>(o.seed) + 1000u);
        capture_measurement m;
        // With --captures this is the path write_tiff48 uses below, such as DIR/sweep-1200.tif;
        // without it, just a label for messages and the picture.
        m.file = o.captures_dir.empty()
                     ? "synthetic capture at setting " + std::to_string(setting)
                     : o.captures_dir + "/sweep-" + std::to_string(setting) + ".tif";
        m.decoded = true; // made in memory: no file form to warn of
        m.image_width = image.width;
        m.image_height = image.height;
        m.report.size = sizeof m.report;
        m.value = cal_fpal_report(0, image.header(), &m.report);
        // A negative value is a failed measurement. It is kept in the list, not dropped, so that
        // the indexes still match the settings.
        m.ok = m.value >= 0;
        captures->push_back(m);
        // An empty preview is added when no picture is wanted, which keeps this list as long as
        // captures; draw_sweep reads both with the same index.
        thumbnails->push_back(o.report_dir.empty()
                                  ? image_preview()
                                  : capture_thumbnail(image.header(), image.bytes.size()));
        if (!o.captures_dir.empty() && !write_tiff48(m.file, image, error)) {
            return false;
        }
    }
    return true;
}

// The scan's lines, in six calls of 128 as a host hands them over, written
// when asked.
bool run_demo_scan(const demo_options &o, scan_run *run, std::string *error)
{
    const int lines = VORNELFOCUS_SCAN_MAX_ROWS;
    const focus_scan_capture capture =
        make_focus_scan(scan_width_px, lines, o.sharp_line, static_cast<unsigned>(o.seed));
    const int per_call = lines / scan_calls;
    // Counted in 16-bit samples, four to a pixel: 128 * 2048 * 4 = 1048576 for a call, or 2097152
    // bytes in a raw file.
    const std::size_t call_samples = static_cast<std::size_t>(per_call) * scan_width_px * 4;
    std::vector<line_piece> pieces;
    for (int c = 0; c < scan_calls; ++c) {
        line_piece piece;
        piece.name = "scan-" + std::to_string(c + 1) + ".raw";
        // Points into the samples of capture without copying them, so capture has to live until
        // run_line_scan has returned.
        piece.lines = capture.samples.data() + call_samples * static_cast<std::size_t>(c);
        piece.samples = 4;
        piece.width = scan_width_px;
        piece.line_count = per_call;
        // The bare name is needed for this path, which is why the folder or the note is added to
        // it only afterwards. The size doubles because write_bytes counts bytes.
        if (!o.captures_dir.empty() &&
            !write_bytes(o.captures_dir + "/" + piece.name, piece.lines, call_samples * 2, error)) {
            return false;
        }
        piece.name = o.captures_dir.empty() ? piece.name + " (made in memory; --captures writes it)"
                                            : o.captures_dir + "/" + piece.name;
        pieces.push_back(piece);
    }
    if (!o.captures_dir.empty()) {
        // The same lines as one 48-bit TIFF file, the infrared sample left out.
        image48 whole = make_image48(scan_width_px, lines);
        for (int y = 0; y < lines; ++y) {
            for (int x = 0; x < scan_width_px; ++x) {
                const std::uint16_t *from =
                    capture.samples.data() + (static_cast<std::size_t>(y) * scan_width_px + x) * 4;
                std::copy(from, from + 3, whole.pixel(x, y));
            }
        }
        if (!write_tiff48(o.captures_dir + "/scan.tif", whole, error)) {
            return false;
        }
    }
    return run_line_scan(pieces, run, error);
}

// Needs captures and thumbnails of equal length and no longer than settings. The outcome holds
// either the path written or the error, and the caller tests the error.
picture_outcome draw_sweep(const std::string &path, const sweep_judgement &sweep,
                           const std::vector<capture_measurement> &captures,
                           const std::vector<image_preview> &thumbnails)
{
    picture_outcome outcome;
    peak_picture_input input;
    input.title = "Demo sweep: five synthetic captures of a bar target, best at " +
                  std::to_string(best_setting);
    input.headline = headline_of(sweep);
    input.report = sweep.report;
    for (std::size_t k = 0; k < captures.size(); ++k) {
        peak_picture_capture c;
        c.setting = settings[k];
        // A failed measurement goes into the picture as VORNELFOCUS_NO_PEAK, whereas the JSON and
        // the printed table show the negative value as it came.
        c.value = captures[k].ok ? captures[k].value : VORNELFOCUS_NO_PEAK;
        c.name = captures[k].file;
        for (const worded_warning &w : measurement_warnings(captures[k])) {
            c.warnings.push_back(w.message);
        }
        c.report = captures[k].report;
        c.thumbnail = thumbnails[k];
        input.captures.push_back(c);
    }
    for (const worded_warning &w : own_warnings(sweep)) {
        input.warnings.push_back(w.message);
    }
    input.confidence_words = confidence_words(sweep.report.confidence_permille);
    input.true_setting = best_setting;
    if (write_peak_picture(path, input, &outcome.error)) {
        outcome.written = path;
    }
    return outcome;
}

} // namespace

// Checks the arguments before touching the disk, then makes the folders, runs the scan and the
// sweep, draws the pictures and prints last. A failure on the way therefore ends the command
// before any results are printed, though files written up to then remain.
int demo_command(const arguments &args)
{
    command_parser parser("demo", demo_help);
    output_options output;
    demo_options o;
    // Read as text so that parse_int can judge them and the usage error can quote what was typed.
    std::string line, seed;
    parser.app.add_option("--report", o.report_dir);
    parser.app.add_option("--format", o.format);
    parser.app.add_option("--captures", o.captures_dir);
    parser.app.add_option("--line", line);
    parser.app.add_option("--seed", seed);
    add_output_options(parser, &output, false);
    if (const auto ended = parse_command(parser, args)) {
        return *ended;
    }
    if (!o.format.empty() && o.format != "png" && o.format != "svg" && o.format != "pdf") {
        return usage_error("demo", "--format must be png, svg or pdf, not '" + o.format + "'");
    }
    // Tested only when the option was given, since the empty text would otherwise be parsed and
    // the default of 300 lost. parse_int has to come first, as the range is checked on the number
    // it stores.
    if (parser.app.count("--line") > 0 && (!parse_int(line, &o.sharp_line) || o.sharp_line < 0 ||
                                           o.sharp_line >= VORNELFOCUS_SCAN_MAX_ROWS)) {
        return usage_error("demo", "--line must be 0 to 767, not '" + line + "'");
    }
    if (parser.app.count("--seed") > 0 && !parse_int(seed, &o.seed)) {
        return usage_error("demo", "--seed needs a whole number");
    }
    if (!o.format.empty() && o.report_dir.empty()) {
        return usage_error("demo", "--format applies to the pictures: give --report DIR too");
    }
    const std::string extension = "." + (o.format.empty() ? std::string("png") : o.format);
    // Asked before any work is done. One path is enough, because both pictures share the
    // extension.
    if (const std::string problem = o.report_dir.empty()
                                        ? std::string()
                                        : report_option_problem(o.report_dir + "/scan" + extension);
        !problem.empty()) {
        return usage_error("demo", problem); // a build without pictures
    }
    std::string error;
    // Both folders must exist before the scan, which already writes its raw files. An option not
    // given is empty and is skipped.
    for (const std::string &dir : {o.report_dir, o.captures_dir}) {
        if (!dir.empty() && !make_directory(dir, &error)) {
            return command_failure("demo", error, output.json);
        }
    }
    scan_run scan;
    if (!run_demo_scan(o, &scan, &error)) {
        return command_failure("demo", error, output.json);
    }
    std::vector<capture_measurement> captures;
    std::vector<image_preview> thumbnails;
    if (!measure_sweep(o, &captures, &thumbnails, &error)) {
        return command_failure("demo", error, output.json);
    }
    // Setting k belongs to capture k, as measure_sweep went through the same array in order.
    const sweep_judgement sweep =
        judge_sweep(std::vector<int>(std::begin(settings), std::end(settings)), captures);

    // Both stay empty without --report.
    std::string scan_png, sweep_png;
    if (!o.report_dir.empty()) {
        scan_png = o.report_dir + "/scan" + extension;
        sweep_png = o.report_dir + "/sweep" + extension;
        // The sweep is drawn first, so a failure in the scan's picture leaves a finished sweep
        // picture in the folder.
        const picture_outcome drawn_sweep = draw_sweep(sweep_png, sweep, captures, thumbnails);
        if (!drawn_sweep.error.empty()) {
            return command_failure("demo", drawn_sweep.error, output.json);
        }
        const picture_outcome drawn_scan = draw_scan(
            scan_png,
            "Demo scan: a synthetic capture, sharpest at line " + std::to_string(o.sharp_line),
            scan, o.sharp_line);
        if (!drawn_scan.error.empty()) {
            return command_failure("demo", drawn_scan.error, output.json);
        }
    }
    const std::vector<worded_warning> scan_warned = own_warnings(scan);
    const std::vector<worded_warning> sweep_warned = own_warnings(sweep);
    // Warnings go out ahead of the results and in JSON mode too, through print_warning and not as
    // part of the document.
    for (const worded_warning &w : scan_warned) {
        print_warning("demo", "scan", w.message);
    }
    for (const worded_warning &w : sweep_warned) {
        print_warning("demo", "sweep", w.message);
    }
    // Warnings of both runs are added together, so one in either is enough to matter under
    // --strict.
    const int status = strict_status(exit_ok, output, scan_warned.size() + sweep_warned.size());
    // The distance counts the same in both directions: a focus line of 290 or 310 is 10 lines off
    // a true line of 300.
    const int off = std::abs(scan.result - o.sharp_line);
    const double spacing = band_spacing(scan.report);

    if (output.json) {
        json scan_part = {{"true_line", o.sharp_line}, {"lines_off", off}};
        add_scan_fields(scan, &scan_part);
        // Removed after add_scan_fields has run, since erasing earlier would not keep them out;
        // erasing a key that is not there does nothing.
        scan_part.erase("files");
        scan_part.erase("bands");
        json sweep_part = {{"true_best_setting", best_setting}, {"captures", json::array()}};
        for (std::size_t k = 0; k < captures.size(); ++k) {
            sweep_part["captures"].push_back(
                {{"setting", settings[k]}, {"value", captures[k].value}});
        }
        add_sweep_fields(sweep, &sweep_part);
        json out;
        out["command"] = "demo";
        out["scan"] = scan_part;
        out["sweep"] = sweep_part;
        out["pictures"] = string_or_null(o.report_dir);
        out["scan_picture"] = string_or_null(scan_png);
        out["sweep_picture"] = string_or_null(sweep_png);
        out["captures"] = string_or_null(o.captures_dir);
        out["status"] = status;
        out["error"] = nullptr;
        write_json(out);
        // Returning here keeps the plain text below out of the JSON output.
        return status;
    }
    char text[200];
    // snprintf cuts the text off at the buffer's size instead of writing past it, so longer
    // wording here needs a larger buffer.
    std::snprintf(text, sizeof text,
                  "scan: %d lines of %d RGB+IR pixels in %d calls of f_set_pos\n"
                  "true sharpest line: %d\nfocus line: %d\nband: %d of %d (bands %.1f lines "
                  "apart)\n",
                  VORNELFOCUS_SCAN_MAX_ROWS, scan_width_px, scan_calls, o.sharp_line, scan.result,
                  scan.report.chosen_band, VORNELFOCUS_BAND_COUNT, spacing);
    write_out(text);
    // The spacing is rounded up before the comparison: with bands 76.5 lines apart, 77 lines off
    // still counts as within one band and 78 does not.
    write_out("within one band: " + std::string(off <= std::ceil(spacing) ? "yes" : "no") + " (" +
              std::to_string(off) + " lines off)\n");
    // A clear verdict goes unsaid; the sweep's verdict below follows the same rule.
    if (scan.report.verdict != VORNELFOCUS_VERDICT_CLEAR) {
        write_out("scan verdict: " + scan_headline(scan.report) + "\n");
    }
    write_out("true best setting: " + std::to_string(best_setting) + "\n");
    std::snprintf(text, sizeof text, "%10s %10s\n", "setting", "value");
    write_out(text);
    for (std::size_t k = 0; k < captures.size(); ++k) {
        std::snprintf(text, sizeof text, "%10d %10d\n", settings[k], captures[k].value);
        write_out(text);
    }
    if (sweep.report.verdict != VORNELFOCUS_VERDICT_CLEAR) {
        write_out("sweep verdict: " + headline_of(sweep) + "\n");
    }
    write_out("best setting: " + std::to_string(sweep.result) + "\n");
    write_out(confidence_line(sweep.report) + "\n");
    if (!o.report_dir.empty()) {
        // The paths come from the user's arguments, so they pass through escaped before they are
        // printed.
        write_out("scan picture: " + escaped(scan_png) + "\nsweep picture: " + escaped(sweep_png) +
                  "\n");
    }
    if (!o.captures_dir.empty()) {
        write_out("captures: " + escaped(o.captures_dir) + "\n");
    }
    return status;
}

} // namespace vftool

// vornelfocus scan: one position scan over files, as a host would feed it.
#include "commands.h"
#include "reports.h"

#include "inputs.h"
#include "output.h"
#include "verdicts.h"

#include "tiff_read.h"

#include <cstdio>

namespace vftool {

namespace {

// Runs one position scan over the files named on the command line and gives the focus line as text
// or JSON, with a picture on request. scan_command loads the files into memory, lets run_scan fill
// a scan_outcome, and passes that outcome to the judging functions, which turn row counts and band
// scores into refusals and warnings. The file names, the pieces, the outcome's pieces and the
// verdicts are matched by index alone, so their order must stay the same throughout. The two
// results in the outcome must agree before either is reported. The picture is drawn before the
// JSON is built, because the JSON carries the picture's path and the final status.
const char *const scan_help =
    "usage: vornelfocus scan [--raw WIDTH [--samples 3|4]] [--json] [--strict]\n"
    "                        [--report OUT] [--] FILE...\n"
    "\n"
    "Feeds the files in order to one position scan, exactly as a host would\n"
    "(f_set_pos_tiff_sized for TIFF files, f_set_pos for raw lines), finishes\n"
    "the scan with the last file and prints the focus line it returns (with\n"
    "--json, also the chosen band and every band's figures).\n"
    "\n"
    "  FILE          a TIFF file, read by the library's own reader (a refused\n"
    "                file is reported with the reader's message and the scan\n"
    "                goes on without it); with --raw, a file of raw lines\n"
    "  --raw WIDTH   the files are raw lines of WIDTH pixels of 16-bit\n"
    "                little-endian samples, one line after another\n"
    "  --samples N   samples per raw pixel: 3 (RGB, the default) or 4 (RGB+IR)\n"
    "  --json        one JSON document: the result, every file, every band's\n"
    "                figures and every warning\n"
    "  --strict      exit status 3 when there is any warning\n"
    "  --report OUT  draw why the line was chosen: the scan image, every band's\n"
    "                brightness, sharpness and weight, the chosen line, the\n"
    "                verdict in words and the warnings; OUT ends in .png, .svg\n"
    "                or .pdf (the format), and its name is printed after the\n"
    "                result (with --json, as \"picture\")\n"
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
    "refused, or the scan holds too few rows; 2 for wrong arguments; 3 for\n"
    "warnings under --strict.\n";

} // namespace

// Builds the whole document as one string from values already decided by the caller; it judges
// nothing itself. pieces and verdicts must have an entry for each of scan.pieces, since all three
// are read with the same index. The status should be the final one, as it is printed as given.
std::string scan_json(const scan_outcome &scan, const std::vector<scan_piece> &pieces,
                      const std::vector<scan_file_verdict> &verdicts,
                      const std::vector<warning> &warnings, int status, const std::string &error,
                      const std::string &picture)
{
    std::string out = "{\n";
    out += "  \"command\": \"scan\",\n";
    out += "  \"picture\": " + json_string_or_null(picture) + ",\n";
    out += "  \"result\": " + std::to_string(scan.entry_result) + ",\n";
    out += "  \"rows\": " + std::to_string(scan.rows) + ",\n";
    out += "  \"status\": " + std::to_string(status) + ",\n";
    out += "  \"error\": " + json_string_or_null(error) + ",\n";
    out += "  \"warnings\": " + json_warnings(warnings) + ",\n";
    out += "  \"files\": [";
    for (std::size_t i = 0; i < scan.pieces.size(); ++i) {
        const piece_outcome &p = scan.pieces[i];
        const scan_file_verdict &v = verdicts[i];
        // The rows this file added are the growth of the scan while it was fed. A file that met
        // 500 rows and left 768 stored 268, however many rows it holds itself.
        const int stored = p.rows_after - p.rows_before;
        // Why the file gave no rows, when it gave none.
        std::string reason;
        // A refusal comes first as the reason; the warnings are searched only for an accepted file
        // that stored no rows. An accepted file with rows keeps an empty reason.
        if (!v.refusal.empty()) {
            reason = "refused by the reader: " + v.refusal;
        } else if (stored == 0) {
            // Other warnings leave the reason as it was, so one about samples or bits is not given
            // as the cause of a file adding no rows.
            for (const warning &w : v.warnings) {
                reason = w.code == "not_read" ? w.message : reason;
            }
        }
        // The separator is written before each entry, not after it, so the last entry has no
        // trailing comma, which JSON forbids.
        out += i == 0 ? "\n" : ",\n";
        out += "    {\"name\": " + json_string(pieces[i].label) +
               ", \"kind\": " + json_string(pieces[i].is_tiff ? "tiff" : "raw") +
               ", \"accepted\": " + (v.refusal.empty() ? "true" : "false") +
               ", \"message\": " + json_string_or_null(v.refusal) +
               ", \"cause\": " + json_string_or_null(v.cause) +
               ", \"read\": " + (stored > 0 ? "true" : "false") +
               ", \"reason\": " + json_string_or_null(reason) +
               ", \"rows_stored\": " + std::to_string(stored) +
               ", \"warnings\": " + json_warnings(v.warnings) + "}";
    }
    // With no entries the bracket closes on the same line and gives an empty array.
    out += scan.pieces.empty() ? "],\n" : "\n  ],\n";
    // Too few rows means there is no chosen band to describe. The document is closed here with a
    // null line and an empty band list, and the keys chosen_band and sharpness_threshold are
    // absent, so a consumer must look at focus_line first.
    if (scan.tool_result == VORNELFOCUS_TOO_SMALL) {
        out += "  \"focus_line\": null,\n  \"bands\": []\n}\n";
        return out;
    }
    const vornelfocus::band_scores &s = scan.scores;
    out += "  \"focus_line\": " + std::to_string(scan.tool_result) + ",\n";
    out += "  \"chosen_band\": " + std::to_string(s.chosen_band) + ",\n";
    out += "  \"sharpness_threshold\": " + json_number(s.sharpness_threshold) + ",\n";
    out += "  \"bands\": [";
    for (int k = 0; k < vornelfocus::band_count; ++k) {
        out += k == 0 ? "\n" : ",\n";
        out += "    {\"band\": " + std::to_string(k) +
               ", \"start_line\": " + std::to_string(s.start_line[k]) +
               ", \"brightness\": " + json_number(s.brightness[k]) +
               ", \"sharpness\": " + json_number(s.sharpness[k]) +
               ", \"measured_weight\": " + json_number(s.measured_weight[k]) +
               ", \"final_weight\": " + json_number(s.final_weight[k]) + "}";
    }
    out += "\n  ]\n}\n";
    return out;
}

// Gives one verdict for each piece of the outcome, in the same order. A TIFF file is first put to
// the reader by itself; then the rows on offer are compared with the rows stored, which tells
// whether the scan had room for the file. Needs a scan that has already run, and piece data that
// is still in memory.
std::vector<scan_file_verdict> judge_scan_files(const scan_outcome &scan,
                                                const std::vector<scan_piece> &pieces)
{
    std::vector<scan_file_verdict> verdicts(scan.pieces.size());
    for (std::size_t i = 0; i < scan.pieces.size(); ++i) {
        const scan_piece &piece = pieces[i];
        const piece_outcome &p = scan.pieces[i];
        scan_file_verdict &v = verdicts[i];
        // For raw lines the count made while loading is the number of rows on offer; a TIFF file
        // replaces it below with the image length from its own layout.
        int offered = piece.line_count;
        if (piece.is_tiff) {
            // Judged on its own, as the first file of a scan: a file the
            // reader refuses is refused wherever it stands, also after the
            // scan is full, when the reader no longer looks at its rows.
            const std::vector<unsigned char> file(piece.data, piece.data + piece.size);
            v.refusal = library_tiff_verdict(file);
            // A refused file gets its cause and nothing more: the form and room warnings are
            // skipped, so a refused file after a full scan is reported as refused and not also as
            // not read.
            if (!v.refusal.empty()) {
                v.cause = tiff_form_cause(file);
                continue;
            }
            // Zeroed first, so a field that is not filled in reads as 0 and falls back below to 3
            // samples or 16 bits, the form the help text names as the expected one.
            vornelfocus::tiff_layout layout{};
            library_messages([&] { vornelfocus::describe_tiff(piece.data, piece.size, &layout); });
            offered = layout.info.image_length;
            // This assignment replaces the list, so it has to come before the room warnings are
            // appended.
            v.warnings = file_form_warnings(
                layout.info.samples_per_pixel > 0 ? layout.info.samples_per_pixel : 3,
                layout.info.bits_per_sample > 0 ? layout.info.bits_per_sample : 16, false);
        }
        // The arguments are rows stored, rows offered and rows already held. For a file of 400
        // rows fed when the scan held 500, they are 268, 400 and 500: the scan filled up at 768
        // and the file was read in part.
        const std::vector<warning> room =
            scan_room_warnings(p.rows_after - p.rows_before, offered, p.rows_before);
        v.warnings.insert(v.warnings.end(), room.begin(), room.end());
    }
    return verdicts;
}

// Weighs the chosen band's sharpness against the scan's threshold. A scan with too few rows
// returns no warnings before the scores are touched, as it is reported as an error instead.
std::vector<warning> judge_scan_result(const scan_outcome &scan)
{
    if (scan.tool_result == VORNELFOCUS_TOO_SMALL) {
        return {};
    }
    return scan_warnings(scan.scores.sharpness[scan.scores.chosen_band],
                         scan.scores.sharpness_threshold);
}

// Compares the result of the exported entry points with that of the band scoring of the same rows.
// Equality is the only test, so two results of -10 agree and the caller goes on to report too few
// rows.
bool scan_agrees(const std::string &command, const scan_outcome &scan)
{
    if (scan.entry_result == scan.tool_result) {
        return true;
    }
    print_error(command, "inconsistent: the exported entry points returned " +
                             std::to_string(scan.entry_result) +
                             " but the band scoring of the same rows gave " +
                             std::to_string(scan.tool_result));
    return false;
}

// Returns the exit status. Wrong arguments, an unreadable file, a failed scan or disagreeing
// results end it early; a refused file or a failed picture only marks the status, so the rest of
// the report still comes out.
int scan_command(const arguments &args)
{
    const std::string command = "scan";
    int raw_width = 0;
    int samples = 3;
    output_options output;
    // Looked up over all arguments before the loop, so that an error in an early argument already
    // knows of a --json that stands after it.
    set_json_errors(wants_json(args));
    std::string report;
    std::vector<std::string> files;
    // The header has no increment: each branch that goes on must move i itself, and the option
    // helpers do so through the pointer they are given. A branch that forgot would loop for ever
    // on the same argument.
    for (std::size_t i = 0; i < args.size();) {
        const std::string &a = args[i];
        std::string value, error;
        if (a == "--") { // the rest are files, also those named like options
            files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         args.end());
            break;
        }
        if (is_help(a)) {
            std::fputs(scan_help, stdout);
            return exit_ok;
        } else if (is_option(a, "--raw")) {
            if (!option_value(args, &i, "--raw", &value, &error)) {
                return usage_error(command, error);
            }
            if (!parse_int(value, &raw_width) || raw_width < 1) {
                return usage_error(command,
                                   "--raw needs a width of 1 or more pixels, not '" + value + "'");
            }
        } else if (is_option(a, "--samples")) {
            if (!option_value(args, &i, "--samples", &value, &error)) {
                return usage_error(command, error);
            }
            if (!parse_int(value, &samples) || (samples != 3 && samples != 4)) {
                return usage_error(command, "--samples must be 3 or 4, not '" + value + "'");
            }
        } else if (take_report_option(args, &i, &report, &error)) {
            // The helper also returns true for a --report it recognised but could not accept, so
            // the error text must be checked here.
            if (!error.empty()) {
                return usage_error(command, error);
            }
        } else if (take_output_option(args, &i, false, &output)) {
        } else if (a.size() > 1 && a[0] == '-') {
            return usage_error(command, "unknown option '" + a + "'");
        } else {
            // A single "-" is too short for the unknown option test above and so is taken as a
            // file name.
            files.push_back(a);
            ++i;
        }
    }
    if (files.empty()) {
        return usage_error(command, "needs at least one FILE");
    }
    // A raw_width of 0 means that --raw was not given, since the loop accepts only widths of 1 or
    // more.
    if (samples == 4 && raw_width == 0) {
        return usage_error(command, "--samples applies to raw lines: give --raw WIDTH too");
    }

    // Every file is read before the scan starts, so a missing one stops
    // the command before anything is fed.
    std::vector<std::vector<unsigned char>> contents(files.size());
    std::vector<scan_piece> pieces(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string error;
        if (!read_file(files[i], &contents[i], &error)) {
            print_error(command, error);
            // No scan_outcome exists yet, so scan_json cannot be used; a short document with only
            // the command, status and error stands in for the full one.
            if (output.json) {
                std::printf("{\"command\": \"scan\", \"status\": 1, \"error\": %s}\n",
                            json_string(error).c_str());
            }
            return exit_failure;
        }
        scan_piece &piece = pieces[i];
        piece.label = files[i];
        // The piece points into contents[i] and owns nothing. contents is sized once before the
        // loop and must not be resized or freed until the verdicts are made, because
        // judge_scan_files reads the bytes again.
        piece.data = file_bytes(contents[i]);
        piece.size = contents[i].size();
        if (raw_width > 0) {
            piece.width = raw_width;
            piece.samples = samples;
            // With 16-bit samples, a line of 256 pixels at 3 samples takes 256 * 3 * 2 = 1536
            // bytes, so 460800 bytes hold 300 lines. The count is kept in the piece for the later
            // check of rows offered against rows stored.
            if (!count_raw_lines(piece.size, raw_width, samples, &piece.line_count, &error)) {
                error = files[i] + ": " + error;
                print_error(command, error);
                if (output.json) {
                    std::printf("{\"command\": \"scan\", \"status\": 1, \"error\": %s}\n",
                                json_string(error).c_str());
                }
                return exit_failure;
            }
        } else {
            piece.is_tiff = true;
            if (piece.size > 0xffffffffu) {
                print_error(command,
                            files[i] + ": larger than 4 GiB, which the reader cannot take");
                return exit_failure;
            }
        }
    }

    scan_outcome scan;
    std::string error;
    if (!run_scan(pieces, &scan, &error)) {
        print_error(command, error);
        if (output.json) {
            std::printf("{\"command\": \"scan\", \"status\": 1, \"error\": %s}\n",
                        json_string(error).c_str());
        }
        return exit_failure;
    }
    int status = exit_ok;
    std::size_t warning_count = 0;
    std::string written; // the picture's path, once it is written
    const std::vector<scan_file_verdict> verdicts = judge_scan_files(scan, pieces);
    for (std::size_t i = 0; i < verdicts.size(); ++i) {
        const scan_file_verdict &v = verdicts[i];
        // The loop goes on after a refusal, so every refused file is named in one run, and the
        // failure status stays set whatever the later files are like.
        if (!v.refusal.empty()) {
            print_error(command, files[i] + ": refused by the reader: " + v.refusal +
                                     (v.cause.empty() ? "" : " (" + v.cause + ")"));
            status = exit_failure;
        }
        print_warnings(command, files[i], v.warnings);
        warning_count += v.warnings.size();
    }
    // Checked before the result is judged, drawn or printed, so a focus line that the two ways of
    // scoring do not share never reaches the output.
    if (!scan_agrees(command, scan)) {
        error = "the entry points and the band scoring disagree";
        if (output.json) {
            std::printf("{\"command\": \"scan\", \"status\": 1, \"error\": %s}\n",
                        json_string(error).c_str());
        }
        return exit_failure;
    }
    const std::vector<warning> warnings = judge_scan_result(scan);
    print_warnings(command, "", warnings);
    warning_count += warnings.size();

    // A scan with too few rows has no chosen line to draw, so the picture is attempted only in the
    // other branch, even when --report was given.
    if (scan.tool_result == VORNELFOCUS_TOO_SMALL) {
        error = "the scan holds " + std::to_string(scan.rows) +
                " rows, fewer than the 192 it needs (result -10)";
        print_error(command, error);
        status = exit_failure;
    } else if (!report.empty()) {
        scan_picture picture;
        picture.title = files.size() == 1 ? "Scan of " + files[0]
                                          : "Scan of " + std::to_string(files.size()) + " files";
        picture.inputs = files;
        for (const scan_file_verdict &v : verdicts) {
            // One entry a file, also for accepted ones, which keeps the list in step with inputs.
            // A refusal with a known cause becomes "refusal (cause)"; without a cause it stands
            // alone.
            picture.input_refusals.push_back(v.refusal.empty() || v.cause.empty()
                                                 ? v.refusal
                                                 : v.refusal + " (" + v.cause + ")");
            picture.input_warnings.push_back(v.warnings);
        }
        picture.warnings = warnings;
        std::string picture_error;
        // The path is kept only on success, so the output names no picture that was not written.
        // On failure the focus line is still printed, but the status is a failure.
        if (write_scan_picture(report, scan, picture, &picture_error)) {
            written = report;
        } else {
            print_error(command, picture_error);
            error = picture_error;
            status = exit_failure;
        }
    }
    // Too few rows and a failed picture have set their own text by now, so a failure with no text
    // can only come from a refused file.
    if (error.empty() && status == exit_failure) {
        error = "a file was refused";
    }
    // The warnings of the files and of the scan are counted together and enter the status only
    // here, ahead of the JSON, so the status in the document and the exit status are the same
    // number.
    status = final_status(status, output, warning_count);
    if (output.json) {
        std::fputs(scan_json(scan, pieces, verdicts, warnings, status, error, written).c_str(),
                   stdout);
    } else if (scan.tool_result != VORNELFOCUS_TOO_SMALL) {
        std::printf("%d\n", scan.tool_result);
        if (!written.empty()) {
            std::printf("picture: %s\n", written.c_str());
        }
    }
    return status;
}

} // namespace vftool

// vornelfocus scan: one position scan over files, as a host would feed it.
#include "commands.h"
#include "png_out.h"
#include "reports.h"

#include "inputs.h"

#include <cstdio>

namespace vftool {

namespace {

const char *const scan_help =
    "usage: vornelfocus scan [--raw WIDTH [--samples 3|4]] [--json] [--report OUT.png] FILE...\n"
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
    "  --json        print the result and every band's figures as JSON\n"
    "  --report OUT  draw the scan image with each band's start line shaded by\n"
    "                its weight, the chosen line, and brightness, sharpness and\n"
    "                weight per band, as a PNG file\n"
    "\n"
    "The scan keeps at most 768 rows of 256 pixels and needs at least 192.\n"
    "Exit status: 0 with a focus line; 1 when a file is missing, unreadable or\n"
    "refused, or the scan holds too few rows; 2 for wrong arguments.\n";

} // namespace

std::string scan_json(const scan_outcome &scan, const std::vector<scan_piece> &pieces)
{
    std::string out = "{\n";
    out += "  \"result\": " + std::to_string(scan.entry_result) + ",\n";
    out += "  \"rows\": " + std::to_string(scan.rows) + ",\n";
    out += "  \"files\": [";
    for (std::size_t i = 0; i < scan.pieces.size(); ++i) {
        const piece_outcome &p = scan.pieces[i];
        out += i == 0 ? "\n" : ",\n";
        out += "    {\"name\": " + json_string(pieces[i].label) +
               ", \"kind\": " + json_string(pieces[i].is_tiff ? "tiff" : "raw") +
               ", \"accepted\": " + (p.refusal.empty() ? "true" : "false") + ", \"message\": " +
               (p.refusal.empty() ? std::string("null") : json_string(p.refusal)) +
               ", \"rows_stored\": " + std::to_string(p.rows_after - p.rows_before) + "}";
    }
    out += scan.pieces.empty() ? "],\n" : "\n  ],\n";
    if (scan.tool_result == -10) {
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

int scan_command(const arguments &args)
{
    const std::string command = "scan";
    int raw_width = 0;
    int samples = 3;
    bool json = false;
    std::string report;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size();) {
        const std::string &a = args[i];
        std::string value, error;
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
        } else if (is_option(a, "--report")) {
            if (!option_value(args, &i, "--report", &report, &error)) {
                return usage_error(command, error);
            }
        } else if (a == "--json") {
            json = true;
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            return usage_error(command, "unknown option '" + a + "'");
        } else {
            files.push_back(a);
            ++i;
        }
    }
    if (files.empty()) {
        return usage_error(command, "needs at least one FILE");
    }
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
            return exit_failure;
        }
        scan_piece &piece = pieces[i];
        piece.label = files[i];
        piece.data = contents[i].data();
        piece.size = contents[i].size();
        if (raw_width > 0) {
            piece.width = raw_width;
            piece.samples = samples;
            if (!count_raw_lines(piece.size, raw_width, samples, &piece.line_count, &error)) {
                print_error(command, files[i] + ": " + error);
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
        return exit_failure;
    }
    int status = exit_ok;
    for (std::size_t i = 0; i < scan.pieces.size(); ++i) {
        if (!scan.pieces[i].refusal.empty()) {
            print_error(command, files[i] + ": refused by the reader: " + scan.pieces[i].refusal);
            status = exit_failure;
        }
    }
    if (!scan_agrees(command, scan)) {
        return exit_failure;
    }

    if (json) {
        std::fputs(scan_json(scan, pieces).c_str(), stdout);
    } else if (scan.tool_result != -10) {
        std::printf("%d\n", scan.tool_result);
    }
    if (scan.tool_result == -10) {
        print_error(command, "the scan holds " + std::to_string(scan.rows) +
                                 " rows, fewer than the 192 it needs (result -10)");
        return exit_failure;
    }
    if (!report.empty()) {
        const std::string title =
            files.size() == 1 ? files[0]
                              : files[0] + " AND " + std::to_string(files.size() - 1) + " MORE";
        if (!write_png(report, draw_scan_report(scan, title), &error)) {
            print_error(command, error);
            return exit_failure;
        }
    }
    return status;
}

} // namespace vftool

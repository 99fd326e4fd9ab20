// A position scan, as the tool shows it (scan, and the demo's scan): the
// words of its warnings, cause and next step, its headline, each file's
// notes, its JSON fields, its picture, and the scan command's text and
// document. The record is the library's (f_set_pos_report's); the words
// are the tool's.
#ifndef VORNELFOCUS_TOOL_PRESENTERS_SCAN_H
#define VORNELFOCUS_TOOL_PRESENTERS_SCAN_H

#include "measure/scan.h"
#include "output/encoder.h"
#include "output/wording.h"
#include "parser/report_option.h"

#include <string>
#include <vector>

namespace vftool {

// One line about one warning bit, with the figures of the record.
std::string scan_warning_message(unsigned int bit, const vornelfocus_scan_report &scan);

// What to do next, in words: "feed at least 192 rows", ...; empty for
// VORNELFOCUS_NEXT_NONE.
std::string scan_next_step_message(const vornelfocus_scan_report &scan);

// The main cause of the verdict in a few words: "no band stands out
// (...)".
std::string scan_cause_phrase(const vornelfocus_scan_report &scan);

// "focus line 301" when clear; otherwise "doubtful: no band stands out
// (...): line 377 is the window's choice", or "failed: the scan holds 128
// rows, fewer than the 192 it needs: feed at least 192 rows; there is no
// focus line".
std::string scan_headline(const vornelfocus_scan_report &scan);

// Every warning of the record, lowest bit first.
std::vector<worded_warning> scan_warnings(const vornelfocus_scan_report &scan);

// A file's warnings: its form (read as three 16-bit samples whatever it
// declares), and rows not read because the scan was full.
std::vector<worded_warning> file_warnings(const scan_file &file);

// The refusal of a file in one line, with its cause: "refused by the
// reader: This file compressed. (LZW compression, ...)"; empty when taken.
std::string file_refusal(const scan_file &file);

// The scan's own warnings (those of its files are shown with each file).
std::vector<worded_warning> own_warnings(const scan_run &run);

// Whether the library judged the scan failed (too few rows: no line).
bool scan_failed(const scan_run &run);

// result, rows, verdict, cause, next_step, headline, warnings, files,
// focus_line, chosen_band, sharpest_band, sharpness_threshold,
// mean_sharpness, bands.
void add_scan_fields(const scan_run &run, json *document);

// The scan picture; true_line 0 or more marks the line known to be
// sharpest.
picture_outcome draw_scan(const std::string &path, const std::string &title, const scan_run &run,
                          int true_line = -1);

// The scan command's answer: the headline when not clear, the focus line,
// the picture's name; and its document (command, picture, the scan's
// fields, status, error).
void write_scan_text(const scan_run &run, const picture_outcome &picture);
void write_scan_document(const scan_run &run, const picture_outcome &picture, int status,
                         const std::string &error);

} // namespace vftool

#endif

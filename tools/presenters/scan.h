// What scan and demo say of a finished scan: each file's notes, the scan's
// warnings, its JSON fields and its picture.
#ifndef VORNELFOCUS_TOOL_PRESENTERS_SCAN_H
#define VORNELFOCUS_TOOL_PRESENTERS_SCAN_H

#include "parser/report_option.h"
#include "measure/scan.h"
#include "output/encoder.h"
#include "output/wording.h"

#include <string>
#include <vector>

namespace vftool {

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

} // namespace vftool

#endif

// A position scan over files, fed to the library once, as a host feeds it:
// every name checked first (nothing is fed when one is missing), then each
// file read, checked (f_set_pos_tiff_check) and fed in turn, so that only
// the largest file is held at a time. Before the finishing call the scan's
// rows are copied (f_set_pos_copy) for its picture; after it the report of
// the finished scan (f_set_pos_report) gives every band. Nothing here
// writes anything.
#ifndef VORNELFOCUS_TOOL_MEASURE_SCAN_H
#define VORNELFOCUS_TOOL_MEASURE_SCAN_H

#include "vornelfocus.h"

#include <string>
#include <vector>

namespace vftool {

// How the files hold their lines: TIFF files, or raw lines of width pixels
// of samples 16-bit samples (width 0: TIFF).
struct scan_form {
    int raw_width = 0;
    int samples = 3;
};

// What the scan made of one file.
struct scan_file {
    std::string name;
    bool is_tiff = false;
    bool refused = false; // the reader refuses it: it is not fed
    std::string refusal;  // the reader's message
    std::string cause;    // in plain words
    vornelfocus_tiff_report tiff{};
    int rows_offered = 0; // rows the file holds
    int rows_before = 0;  // rows the scan held before it, and after
    int rows_after = 0;
    bool not_read = false;    // offered rows, none stored: the scan was full
    bool partly_read = false; // some stored, not all
};

struct scan_run {
    std::vector<scan_file> files;
    int result = 0;                   // the finishing call's answer
    vornelfocus_scan_report report{}; // f_set_pos_report after the finish
    std::vector<unsigned char> image; // the scan's rows as the library held them before it
};

// Runs the scan; false, with *error a line naming the file, when a file is
// missing or cannot be read, or the scan could not be had (out of memory).
bool run_scan(const std::vector<std::string> &names, const scan_form &form, scan_run *run,
              std::string *error);

// A scan from lines in memory (the demo's): each piece is line_count lines
// of width pixels of samples samples, fed by f_set_pos.
struct line_piece {
    std::string name;
    const unsigned short *lines = nullptr;
    int samples = 3;
    int width = 0;
    int line_count = 0;
};
bool run_line_scan(const std::vector<line_piece> &pieces, scan_run *run, std::string *error);

} // namespace vftool

#endif

// The scan picture, for a person who has not read the code: why the scan
// chose its line. It draws the scan image as the library held it (the copy
// f_set_pos_copy gives before the finishing call) beside the bands of the
// library's scan report (f_set_pos_report): brightness, sharpness and
// weights, the chosen band in the verdict's colour and the sharpest band.
// The headline is the verdict in the tool's words, as the caller gives it.
// A scan too short to score still draws its rows and its files.
#ifndef VORNELFOCUS_TOOL_PICTURES_SCAN_PICTURE_H
#define VORNELFOCUS_TOOL_PICTURES_SCAN_PICTURE_H

#include "vornelfocus.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vftool {

// The picture's width, and the least y at which row 0 of the scan image is
// drawn (lower when the heading needs more room): every plot shares the
// vertical axis of the scan image's rows, one unit a row.
constexpr int scan_picture_width = 1100;
constexpr double scan_picture_least_top = 188;

// The colour of the sharpest band's mark, when it is not the chosen band.
constexpr int sharpest_band_rgb[3] = {40, 90, 200};

// One file or piece of the scan, in the order fed.
struct scan_picture_file {
    std::string name;
    int rows_before = 0; // rows the scan held before it was fed
    int rows_after = 0;  // and after
    std::string refusal; // why the reader refused it, as the tool words it; empty when taken
    std::vector<std::string> warnings; // lines about it (its form, rows not read)
};

struct scan_picture_input {
    std::string title;
    // The verdict in a sentence, as the tool's text output leads with it
    // (scan_headline); empty: what the scoring shows (scan_caption).
    std::string headline;
    // The finished scan's report (f_set_pos_report): the bands, the chosen
    // and the sharpest band, and the verdict that gives the colours.
    vornelfocus_scan_report report{};
    // The scan image as f_set_pos_copy gave it before the finishing call:
    // a 40-byte header, then rows of VORNELFOCUS_SCAN_WIDTH pixels of three
    // 16-bit samples. Borrowed; null draws no image.
    const unsigned char *image = nullptr;
    std::size_t image_size = 0;
    std::vector<scan_picture_file> files;
    std::vector<std::string> warnings; // about the scan as a whole, in words
    int true_line = -1;                // when 0 or more, the line known to be sharpest (the demo's)
};

// Writes the picture to path (PNG, SVG or PDF by its name); false, with
// *error naming the path and the cause, when it cannot be written.
bool write_scan_picture(const std::string &path, const scan_picture_input &input,
                        std::string *error);

// What the scoring shows in a sentence, from the report: "line 301: band 28
// is 7.9 times as sharp as the mean of the bands", or, when the chosen band
// is no sharper than that mean, "no band stands out: line 377 is the
// window's choice"; for a scan too short to score, that it was not scored.
std::string scan_caption(const vornelfocus_scan_report &report);

} // namespace vftool

#endif

// The scan picture's columns, shared by its parts: every plot has the same
// vertical axis, the scan image's row number, one unit a row, with row 0
// at the layout's top. The band plots draw from the library's scan report.
#ifndef VORNELFOCUS_TOOL_PICTURES_SCAN_LAYOUT_H
#define VORNELFOCUS_TOOL_PICTURES_SCAN_LAYOUT_H

#include "canvas/canvas.h"
#include "pictures/scan_picture.h"
#include "vornelfocus.h"

#include <string>

namespace vftool {

// Horizontal places of the columns.
constexpr double axis_label_x = 18;
constexpr double tick_right = 58;
constexpr double file_strip_x = 62;
constexpr double band_strip_x = 74;
constexpr double image_x = 92;
constexpr double marks_x = 354;
constexpr double plot_width = 200;
constexpr double brightness_x = 432;
constexpr double sharpness_x = 652;
constexpr double weight_x = 872;
constexpr double measured_width = 34;
constexpr double final_x = weight_x + measured_width + 8;
constexpr double final_width = plot_width - measured_width - 8 + 10;
constexpr double plots_right = final_x + final_width;

struct scan_layout {
    double top;
    int rows;
    double row_y(double line) const { return top + line + 0.5; }
};

// The bold heading above a column, and the faint lines at its sides.
void draw_column_heading(cairo_t *cr, const scan_layout &l, double x, const std::string &heading);
void draw_frame(cairo_t *cr, const scan_layout &l, double x, double width);

// The colour of a final weight, from dark blue (0) through teal to yellow
// (the highest).
colour weight_colour(double share_of_highest);

// The highest final weight of the bands, 0 when none is above it.
double highest_final_weight(const vornelfocus_scan_report &scan);

// The rows from band k's start line to the next band's (the last band: as
// many as the one before it).
double band_height(const vornelfocus_scan_report &scan, int k);

// The three band plots, right of the scan image, and the strip of bands
// beside it.
void draw_brightness(cairo_t *cr, const scan_layout &l, const vornelfocus_scan_report &scan);
void draw_sharpness(cairo_t *cr, const scan_layout &l, const vornelfocus_scan_report &scan);
void draw_weights(cairo_t *cr, const scan_layout &l, const vornelfocus_scan_report &scan);
void draw_band_strip(cairo_t *cr, const scan_layout &l, const vornelfocus_scan_report &scan);

} // namespace vftool

#endif

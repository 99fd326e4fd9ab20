// The tool's two pictures: why the scan chose its line, and how the peak of
// five samples was interpolated.
#ifndef VORNELFOCUS_TOOL_REPORTS_H
#define VORNELFOCUS_TOOL_REPORTS_H

#include "canvas.h"
#include "peak_geometry.h"
#include "scan_session.h"

#include <string>

namespace vftool {

// Layout of the scan picture: the scan image at its own size (256 pixels,
// one pixel a row) between a strip of band marks and three plots whose
// vertical axis is the same row number.
constexpr int scan_report_width = 820;
constexpr int scan_report_top = 44;
constexpr int scan_report_bottom = 24;
constexpr int peak_report_width = 640;
constexpr int peak_report_height = 420;

// The scan must have been scored (tool_result not -10). true_line, when 0
// or more, is marked as the line known to be sharpest (the demo's).
canvas draw_scan_report(const scan_outcome &scan, const std::string &title, int true_line = -1);

// The five samples, both chords with their midpoints, and the result.
// true_position, when given, is marked as the known best setting.
canvas draw_peak_report(const peak_geometry &geometry, int result, const std::string &title,
                        const int *true_position = nullptr);

} // namespace vftool

#endif

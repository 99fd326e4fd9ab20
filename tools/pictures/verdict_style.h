// How a verdict and its warnings look in the pictures. The verdict is the
// library's (VORNELFOCUS_VERDICT_CLEAR, _DOUBTFUL, _FAILED): the answer's
// mark is drawn in its colour, and nothing here judges an answer again.
#ifndef VORNELFOCUS_TOOL_PICTURES_VERDICT_STYLE_H
#define VORNELFOCUS_TOOL_PICTURES_VERDICT_STYLE_H

#include "canvas/canvas.h"

#include <string>
#include <vector>

namespace vftool {

// A clear answer is red, a doubtful one amber, a failed one grey-violet:
// the mark of an answer that means nothing must not look like one to act on.
constexpr int clear_verdict_rgb[3] = {200, 30, 30};
constexpr int doubtful_verdict_rgb[3] = {215, 120, 0};
constexpr int failed_verdict_rgb[3] = {120, 90, 140};

// The colour of the answer for a verdict; an unknown one is drawn as failed.
colour verdict_colour(int verdict);

constexpr colour warning_colour = rgb8(180, 90, 0);

// A warning sign that DejaVu Sans has, and a space.
extern const char *const warning_sign;

// The legend of the verdict's colours on one line from (x, y), in the
// current font: "The answer's colour: ■ clear: act on it  ■ doubtful: ...";
// the baseline after it (line_height below).
double draw_verdict_legend(cairo_t *cr, double x, double y, double line_height);

// A list of warnings, each after the sign, wrapped to width, a message
// given twice said once; the baseline after the last.
double draw_warnings(cairo_t *cr, double x, double y, double width, double line_height,
                     const std::vector<std::string> &messages);

} // namespace vftool

#endif

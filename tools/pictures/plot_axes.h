// What the plots of focus value against setting share (the peak picture's
// and the autofocus run's): the axes, from settings and values to places on
// the picture, and labels placed clear of one another.
#ifndef VORNELFOCUS_TOOL_PICTURES_PLOT_AXES_H
#define VORNELFOCUS_TOOL_PICTURES_PLOT_AXES_H

#include "canvas/canvas.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vftool {

// The plot spans left to right and top to bottom on the picture; settings
// lo to hi run along it, values vmin to vmax up it (a value below vmin sits
// on the floor).
struct plot_axes {
    double left = 0, right = 1;
    double top = 0, bottom = 1;
    double lo = 0, hi = 1;     // settings
    double vmin = 0, vmax = 1; // values
    double x(double setting) const { return left + (setting - lo) / (hi - lo) * (right - left); }
    double y(double value) const
    {
        return bottom - (std::max(value, vmin) - vmin) / (vmax - vmin) * (bottom - top);
    }
};

// The box a label covers on the picture.
struct label_box {
    double left, top, right, bottom;
};

bool overlaps(const label_box &p, const label_box &q);

// The labels drawn on a plot so far.
using placed_labels = std::vector<label_box>;

// Draws text, in the current font, with its left edge at x (its right edge
// when at_right) on the first baseline from y down, a line at a time, that
// keeps it clear of the labels placed before it; then places it.
void draw_label(cairo_t *cr, placed_labels *placed, double x, double y, const std::string &text,
                colour c, bool at_right);

// Draws text centred on x at baseline y and places it when it is clear of
// the labels placed before it; leaves it out, and returns false, when not.
bool draw_label_if_clear(cairo_t *cr, placed_labels *placed, double x, double y,
                         const std::string &text, colour c);

} // namespace vftool

#endif

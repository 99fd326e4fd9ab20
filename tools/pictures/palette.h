// The neutral colours both pictures share: text, secondary text and the
// faint lines of grids and frames.
#ifndef VORNELFOCUS_TOOL_PICTURES_PALETTE_H
#define VORNELFOCUS_TOOL_PICTURES_PALETTE_H

#include "canvas/canvas.h"

namespace vftool {

constexpr colour ink = rgb8(35, 35, 35);
constexpr colour quiet = rgb8(110, 110, 110);
constexpr colour faint = rgb8(215, 215, 210);
// What is known to be right (the demo's true answer).
constexpr colour true_colour = rgb8(20, 150, 60);

} // namespace vftool

#endif

// Synthetic captures for the demo: a textured scene seen through optics
// that are sharp around one known line of a focus scan, or at one known
// focus setting of a sweep, and blur away from it.
#ifndef VORNELFOCUS_TOOL_INPUTS_SYNTHETIC_H
#define VORNELFOCUS_TOOL_INPUTS_SYNTHETIC_H

#include "decode/image48.h"

#include <cstdint>
#include <vector>

namespace vftool {

// A focus-scan capture: height lines of width pixels of four 16-bit samples
// (red, green, blue, infrared), the scene in focus at sharp_line and ever
// more blurred further from it, with sensor noise.
struct focus_scan_capture {
    int width = 0;
    int height = 0;
    int sharp_line = 0;
    std::vector<std::uint16_t> samples; // width * height * 4
};

focus_scan_capture make_focus_scan(int width, int height, int sharp_line, unsigned seed);

// Horizontal blur (in source pixels) of the scan at line y.
double scan_blur_radius(int y, int sharp_line);

// One capture of a bar target at a focus setting, blurred by how far the
// setting is from best_setting.
image48 make_sweep_capture(int width, int height, int setting, int best_setting, unsigned seed);

} // namespace vftool

#endif

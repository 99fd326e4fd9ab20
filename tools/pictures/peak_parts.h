// The parts of the peak picture and what they share: the sweep as the
// picture draws it, worked out once from the input.
#ifndef VORNELFOCUS_TOOL_PICTURES_PEAK_PARTS_H
#define VORNELFOCUS_TOOL_PICTURES_PEAK_PARTS_H

#include "canvas/canvas.h"
#include "pictures/peak_chords.h"
#include "pictures/peak_picture.h"

#include <string>
#include <vector>

namespace vftool {

struct sweep_view {
    const peak_picture_input *input = nullptr;
    std::vector<int> order;  // capture indexes in setting order (equal settings as given)
    std::vector<bool> used;  // a capture is one of the five handed to cal_f_peak
    int peak = -1;           // the capture of the highest used value, -1: none
    bool has_answer = false; // a used value was usable: best_setting is the answer
    // The chords, when worked out from the five they agree with the
    // library's answer (else the picture shows the answer alone).
    bool chords_known = false;
    peak_chords chords;
    colour verdict{};
};

sweep_view view_of(const peak_picture_input &input);

bool usable(int value);

// The text a capture goes by: its name, or its setting.
std::string capture_label(const peak_picture_capture &c);

// The plot of focus value against setting from top; the y below it.
double draw_peak_plot(cairo_t *cr, const sweep_view &view, double top);

// The thumbnails of the captures in setting order from y, each with the
// region measured; the y below them (y itself when there is none).
double draw_capture_strip(cairo_t *cr, const sweep_view &view, double y);

} // namespace vftool

#endif

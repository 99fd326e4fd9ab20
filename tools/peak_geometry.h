// The two chords that cal_f_peak interpolates from, for drawing them: taken
// from the library's own interpolation (find_focus_peak), the code that
// cal_f_peak returns its result from.
#ifndef VORNELFOCUS_TOOL_PEAK_GEOMETRY_H
#define VORNELFOCUS_TOOL_PEAK_GEOMETRY_H

namespace vftool {

constexpr int peak_samples = 5;

struct chord {
    int level = 0;
    int from = 0; // the position at one end (an end sample or a neighbour of the peak)
    int to = 0;   // the crossing on the far side
    int centre = 0;
};

struct peak_geometry {
    int position[peak_samples]; // ordered by position, argument order kept among equals
    int value[peak_samples];
    int peak = -1;             // index of the peak in the ordered samples; -1: none usable
    bool interpolated = false; // false when the peak is an end sample (or there is none)
    chord outer;
    chord inner;
    long long centre = 0; // half(outer.centre + inner.centre)
};

peak_geometry find_peak_geometry(const int position[peak_samples], const int value[peak_samples]);

} // namespace vftool

#endif

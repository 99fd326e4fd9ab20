// The two chords cal_f_peak interpolates its answer from, worked out again
// from the five samples it was handed, for drawing them: the picture shows
// how the answer was found, and the library's record gives the answer but
// not the chords.
#ifndef VORNELFOCUS_TOOL_PICTURES_PEAK_CHORDS_H
#define VORNELFOCUS_TOOL_PICTURES_PEAK_CHORDS_H

#include "vornelfocus.h"

namespace vftool {

struct peak_chord {
    int level = 0;  // the value the chord lies at
    int from = 0;   // its end at a sample: an end of the sweep, or a neighbour of the peak
    int to = 0;     // its end where the values cross the level
    int centre = 0; // half(from + to), toward zero
};

struct peak_chords {
    // The five in setting order, samples of equal setting in the order
    // handed; given[i] is the index of sample i among the five as handed.
    int setting[VORNELFOCUS_PEAK_SAMPLES];
    int value[VORNELFOCUS_PEAK_SAMPLES];
    int given[VORNELFOCUS_PEAK_SAMPLES];
    int peak = -1;                    // index of the peak in setting order; -1: no usable value
    bool interpolated = false;        // false when the peak is at an end (or there is none)
    peak_chord outer;                 // at the higher of the two end values
    peak_chord inner;                 // at the higher neighbour of the peak
    int answer = VORNELFOCUS_NO_PEAK; // half(outer.centre + inner.centre), or the end's setting
};

// The chords of five samples as handed to cal_f_peak, by its rule: ordered
// by setting, the highest value above VORNELFOCUS_NO_PEAK the peak, each
// crossing found by linear interpolation and truncated toward zero.
peak_chords find_peak_chords(const int setting[VORNELFOCUS_PEAK_SAMPLES],
                             const int value[VORNELFOCUS_PEAK_SAMPLES]);

} // namespace vftool

#endif

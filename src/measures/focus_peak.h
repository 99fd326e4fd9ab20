// The interpolation behind cal_f_peak, with every figure of it, for callers
// that want to show how the best setting was found.
#ifndef VORNELFOCUS_FOCUS_PEAK_H
#define VORNELFOCUS_FOCUS_PEAK_H

#include <cstdint>

namespace vornelfocus {

constexpr int peak_sample_count = 5;

// A horizontal chord across the peak: from a sample at its level (an end
// sample, or a neighbour of the peak) to the crossing on the far side, and
// its midpoint.
struct peak_chord {
    std::int32_t level;
    std::int64_t from;
    std::int64_t to;
    std::int64_t centre;
};

struct focus_peak {
    std::int32_t
        position[peak_sample_count]; // ordered by position, argument order kept among equals
    std::int32_t value[peak_sample_count];
    int peak;          // index of the peak in the ordered samples; -1: no usable value
    bool interpolated; // false when the peak is an end sample (or there is none)
    peak_chord outer;  // set only when interpolated
    peak_chord inner;
    int result; // what cal_f_peak returns
};

// Finds the best setting of five samples given in argument order.
void find_focus_peak(const std::int32_t position[peak_sample_count],
                     const std::int32_t value[peak_sample_count], focus_peak *out);

} // namespace vornelfocus

#endif

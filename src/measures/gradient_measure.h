// The gradient measure: detail in both directions, squared, with the
// energy the capture's own noise adds taken off.
#ifndef VORNELFOCUS_GRADIENT_MEASURE_H
#define VORNELFOCUS_GRADIENT_MEASURE_H

#include "measures/image_samples.h"

#include <cstdint>

namespace vornelfocus {

// The region the gradient measure needs at least, in each direction.
constexpr int gradient_smallest_side = 16;

// What the measure saw over the region: its samples (on the 16-bit scale),
// how many are at 65535, and the value the noise alone would give.
struct gradient_figures {
    int rows;
    int first_column; // -1 when nothing was read
    int last_column;
    std::uint64_t sample_sum;
    std::uint64_t samples;
    std::uint64_t clipped;
    int noise_value;
};

// The gradient value of the region of view (left, top, width, height, wholly
// inside the image), or VORNELFOCUS_TOO_SMALL (a side below 16),
// VORNELFOCUS_NO_MEMORY; figures is filled (all zero, columns -1, when
// nothing is read).
int measure_gradient(const image_view &view, const vornelfocus_region &region,
                     gradient_figures *figures);

} // namespace vornelfocus

#endif

// The computation behind cal_fpal, with the capture's figures for
// cal_fpal_report: both exports run this one function.
#ifndef VORNELFOCUS_FOCUS_VALUE_H
#define VORNELFOCUS_FOCUS_VALUE_H

#include <cstdint>

namespace vornelfocus {

constexpr int narrowest_image = 256;
constexpr int most_rows_used = 100;

// The figures of one capture over the rows cal_fpal measures and the
// columns that enter its value (first_column ... last_column). The green
// total is exact; the clipped count and the noise estimate look at every
// column_step-th of those columns (every one on images up to a few hundred
// pixels wide), over all the measured rows.
struct capture_figures {
    int rows;                // rows measured, 0 when none was read
    int first_column;        // -1 when no column was read
    int last_column;         // -1 when no column was read
    std::uint64_t green_sum; // of the green samples of those rows and columns
    std::uint64_t samples;   // how many they are
    std::uint64_t looked_at; // samples the clipped count looked at
    std::uint64_t clipped;   // of those, at 65535
    double noise_sigma;      // the noise of one sample, estimated from row differences
};

// cal_fpal's result on the image at image; when figures is not null, it is
// filled too (all zero, columns -1, when no pixel is read).
int measure_focus_value(int span_level, const unsigned char *image, capture_figures *figures);

} // namespace vornelfocus

#endif

// The gradient measure's coarse scale: the region binned 4 x 4 (each bin
// the sum of its 16 samples), the second differences of the bins in both
// directions, squared and summed block by block. Slow detail that the
// noise of single samples buries stands out there: a bin's noise is 16
// samples' in energy, its detail 256 times one sample's; and a slope
// (light falling off across the frame), which blur leaves as it is, gives
// none.
#ifndef VORNELFOCUS_GRADIENT_COARSE_H
#define VORNELFOCUS_GRADIENT_COARSE_H

#include "measures/image_samples.h"

#include <cstddef>
#include <cstdint>

namespace vornelfocus {

// The samples a bin has on a side.
constexpr std::size_t coarse_bin_side = 4;

// The energy of a bin's two responses to white noise of variance v in
// each sample: [1 -2 1] x [1 2 1] both ways, 36 each, of a bin's 16 v.
constexpr double coarse_noise_gain = 72.0 * static_cast<double>(coarse_bin_side * coarse_bin_side);

// What the coarse scale gathered over the bins whose centre lies in one
// of the measure's blocks.
struct coarse_block {
    std::uint64_t energy; // sum of the squared responses of the bin sums, both directions
    std::uint32_t bins;   // interior bins
};

// The room the pass needs over a region width samples wide, in bytes (a
// whole number of 32).
std::uint64_t coarse_pass_bytes(std::uint64_t width);

// Fills blocks (every block of the measure, row by row, blocks_across
// across and blocks_down down) with the coarse figures of the region,
// using room (coarse_pass_bytes(width) bytes, 32-byte aligned). A region
// with fewer than 3 whole bins in a direction leaves every block 0.
void gather_coarse_blocks(const image_view &view, const vornelfocus_region &region,
                          std::size_t blocks_across, std::size_t blocks_down, unsigned char *room,
                          coarse_block *blocks);

} // namespace vornelfocus

#endif

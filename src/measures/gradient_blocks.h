// The gradient measure's pass over a region's rows: the figures of every
// block of 16 x 16 interior pixels, the coarse scale's figures of the same
// blocks, and the samples of the whole region.
#ifndef VORNELFOCUS_GRADIENT_BLOCKS_H
#define VORNELFOCUS_GRADIENT_BLOCKS_H

#include "measures/gradient_coarse.h"
#include "measures/gradient_noise.h"
#include "measures/image_samples.h"

#include <cstddef>
#include <cstdint>

namespace vornelfocus {

// The samples of a region, and how many of them are at 65535 (255 in 8
// bits).
struct region_samples {
    std::uint64_t sum;
    std::uint64_t clipped;
};

// The room the pass needs over a region width samples wide, in bytes (a
// whole number of 32).
std::uint64_t gradient_pass_bytes(std::uint64_t width);

// Fills blocks (every block, row by row, (width - 2) / 16 rounded up
// across) with the figures of the region's blocks, and coarse (as many)
// with the coarse scale's (gradient_coarse.h), using room
// (gradient_pass_bytes(width) bytes, 32-byte aligned); answers the samples
// of the whole region. The region is at least 3 x 3 and inside the image.
// Each sample of the region is read once.
region_samples gather_gradient_blocks(const image_view &view, const vornelfocus_region &region,
                                      unsigned char *room, gradient_block *blocks,
                                      coarse_block *coarse);

} // namespace vornelfocus

#endif

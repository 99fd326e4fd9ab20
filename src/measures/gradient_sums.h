// The kernels that add up the gradient measure's sums over a row, block by
// block, and their choice at run time. All give the same sums to the last
// bit (they are exact integers); the fastest one the processor has is used.
// Tests and benchmarks may pin one to check or measure it.
#ifndef VORNELFOCUS_GRADIENT_SUMS_H
#define VORNELFOCUS_GRADIENT_SUMS_H

#include "measures/green_sums.h"

#include <cstddef>
#include <cstdint>

namespace vornelfocus {

// The sums of one row of blocks (16 interior pixels across each), an entry
// a block.
struct block_row {
    std::uint64_t *energy;     // gx^2 + gy^2: the Sobel responses across and down
    std::uint64_t *checker;    // the squared checkerboard responses [1 -2 1] x [1 -2 1]
    std::uint64_t *brightness; // the samples
    std::uint32_t *count;      // pixels
    std::uint32_t *clipped;    // of them, at 65535
};

// Adds the interior pixels (1 ... n - 2) of the row b, with the rows above
// (a) and below (c) it, n samples each, to their blocks ((x - 1) / 16).
void add_row_sums(const std::uint16_t *a, const std::uint16_t *b, const std::uint16_t *c,
                  std::size_t n, const block_row &row);

enum class gradient_kernel {
    automatic,
    portable,
    sse2,
    avx2,
    neon
};

// Whether this build and this processor can run kernel.
bool gradient_kernel_available(gradient_kernel kernel);

// Pins a kernel for later calls (automatic, the default, picks the fastest
// available; an unavailable one falls back to automatic). Not thread-safe.
void force_gradient_kernel(gradient_kernel kernel);

} // namespace vornelfocus

#endif

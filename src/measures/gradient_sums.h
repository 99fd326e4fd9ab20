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

// The sums of one row of blocks (16 interior pixels across each) while
// their rows pass: the squares as four partial sums a block (the kernels'
// lanes; their total is the block's), the samples a column.
struct block_row {
    std::uint64_t *energy;         // 4 a block: gx^2 + gy^2, the Sobel responses across and down
    std::uint64_t *checker;        // 4 a block: the squared checkerboard responses
    std::uint32_t *column_sum;     // a column: its samples
    std::uint32_t *column_clipped; // a column: its samples at 65535
    std::uint32_t *count;          // a block: its pixels
};

// What a row of blocks gathered, for one block.
struct block_totals {
    std::uint64_t energy;
    std::uint64_t checker;
    std::uint64_t brightness;
    std::uint32_t count;
    std::uint32_t clipped;
};

// Sets the sums of blocks blocks and n columns to 0.
void clear_block_row(const block_row &row, std::size_t blocks, std::size_t n);

// Block block's totals, of rows n samples wide.
block_totals block_totals_of(const block_row &row, std::size_t n, std::size_t block);

// Adds the interior pixels (1 ... n - 2) of the row b, with the rows above
// (a) and below (c) it, n samples each, to their blocks ((x - 1) / 16); at
// most 16 rows between clears.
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

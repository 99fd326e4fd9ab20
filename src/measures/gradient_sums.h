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
// their rows pass, a total a block. Rows of 8-bit samples add those of the
// samples x 257 (their squares x 66049).
struct block_row {
    std::uint64_t *energy;     // gx^2 + gy^2, the Sobel responses across and down
    std::uint64_t *checker;    // the squared checkerboard responses
    std::uint64_t *brightness; // the samples
    std::uint32_t *clipped;    // the samples at 65535 (255 in 8 bits)
    std::uint32_t *count;      // the pixels
};

// The bytes a block_row of blocks blocks takes, each part on a 32-byte
// boundary.
std::uint64_t block_row_bytes(std::uint64_t blocks);

// The block_row of blocks blocks in the block_row_bytes(blocks) bytes at
// memory (32-byte aligned).
block_row block_row_at(unsigned char *memory, std::size_t blocks);

// What a row of blocks gathered, for one block.
struct block_totals {
    std::uint64_t energy;
    std::uint64_t checker;
    std::uint64_t brightness;
    std::uint32_t count;
    std::uint32_t clipped;
};

// Sets the sums of blocks blocks to 0.
void clear_block_row(const block_row &row, std::size_t blocks);

// Block block's totals (inline: the pass asks once a block).
inline block_totals block_totals_of(const block_row &row, std::size_t block)
{
    return block_totals{row.energy[block], row.checker[block], row.brightness[block],
                        row.count[block], row.clipped[block]};
}

// Adds the interior pixels (1 ... n - 2) of the row b, with the rows above
// (a) and below (c) it, n samples each, to their blocks ((x - 1) / 16); at
// most 16 rows between clears. The portable kernel, whichever is chosen:
// the reference the others are held to.
void add_row_sums(const std::uint16_t *a, const std::uint16_t *b, const std::uint16_t *c,
                  std::size_t n, const block_row &row);

// Adds the interior pixels of rows 1 ... count - 2 of rows[0 ... count - 1]
// (3 to 18 rows of n samples each: one row of blocks and a row above and
// below it) to their blocks, as add_row_sums would row by row, by the
// chosen kernel.
void add_block_rows(const std::uint16_t *const *rows, std::size_t count, std::size_t n,
                    const block_row &row);

// The same for rows of 8-bit samples, each counted as sample x 257.
void add_narrow_block_rows(const std::uint8_t *const *rows, std::size_t count, std::size_t n,
                           const block_row &row);

// The rows a pass reads next (those of the next row of blocks, in the
// image), asked of the memory a part at a time while the present row of
// blocks is summed, so that the wait for them overlaps the sums: count rows
// of bytes bytes, stride bytes apart, from first on (none where first is
// null). Only a hint: the sums are the same with or without it.
struct rows_ahead {
    const unsigned char *first;
    std::size_t stride;
    std::size_t bytes;
    std::size_t count;
};

// add_block_rows and add_narrow_block_rows, asking for the rows ahead as
// they go.
void add_block_rows(const std::uint16_t *const *rows, std::size_t count, std::size_t n,
                    const block_row &row, const rows_ahead &ahead);
void add_narrow_block_rows(const std::uint8_t *const *rows, std::size_t count, std::size_t n,
                           const block_row &row, const rows_ahead &ahead);

// Whether rows of 8-bit samples are best kept as they are and handed to
// add_narrow_row_sums (not so for the portable kernel, the reference, which
// reads every form on the 16-bit scale).
bool gradient_narrow_rows();

enum class gradient_kernel {
    automatic,
    portable,
    sse2,
    avx2,
    avx512,
    neon
};

// Whether this build and this processor can run kernel.
bool gradient_kernel_available(gradient_kernel kernel);

// The kernel later calls use: the one pinned, else the fastest available.
// The pass's reads of samples (image_samples.cpp) follow it too.
gradient_kernel chosen_gradient_kernel();

// Pins a kernel for later calls (automatic, the default, picks the fastest
// available; an unavailable one falls back to automatic). Not thread-safe.
void force_gradient_kernel(gradient_kernel kernel);

} // namespace vornelfocus

#endif

// The gradient measure's coarse scale: the region binned 4 x 4 (each bin
// the sum of its 16 samples), the second differences of the bins in both
// directions, squared and summed block by block. Slow detail that the
// noise of single samples buries stands out there: a bin's noise is 16
// samples' in energy, its detail 256 times one sample's; and a slope
// (light falling off across the frame), which blur leaves as it is, gives
// none.
#ifndef VORNELFOCUS_GRADIENT_COARSE_H
#define VORNELFOCUS_GRADIENT_COARSE_H

#include "measures/gradient_sums.h"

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

// A bin's sum is at most 16 x 65535, below 2^20.
using coarse_bin_sum = std::uint32_t;

// The coarse scale as the measure's pass gives it the region's rows, one
// by one from the top: the last three rows of bins (the last one gathering
// the rows of its group as they come), and where the figures go.
struct coarse_pass {
    gradient_kernel kernel; // the one chosen when the pass starts
    coarse_bin_sum *ring[3];
    std::size_t width;
    std::size_t bins_across;
    std::size_t bins_down; // 0 when the region has fewer than 3 whole bins a way
    std::size_t blocks_across;
    std::size_t blocks_down;
    coarse_block *blocks;
};

// The room the pass needs over a region width samples wide, in bytes (a
// whole number of 32).
std::uint64_t coarse_pass_bytes(std::uint64_t width);

// A pass over a region width x height, using room (coarse_pass_bytes(width)
// bytes, 32-byte aligned), that fills blocks (every block of the measure,
// row by row, blocks_across across and blocks_down down); it starts them
// at 0. A region with fewer than 3 whole bins in a direction leaves every
// block 0.
coarse_pass start_coarse_pass(std::size_t width, std::size_t height, std::size_t blocks_across,
                              std::size_t blocks_down, unsigned char *room, coarse_block *blocks);

// Row y of the region (every row from 0 on, in turn), as 16-bit samples or
// 8-bit ones (each counted as sample x 257).
void add_coarse_row(coarse_pass *pass, const std::uint16_t *row, std::size_t y);
void add_coarse_row(coarse_pass *pass, const std::uint8_t *row, std::size_t y);

// The same, copying the row's width samples to out on the way (the row is
// read once).
void copy_coarse_row(coarse_pass *pass, const std::uint16_t *row, std::size_t y,
                     std::uint16_t *out);
void copy_coarse_row(coarse_pass *pass, const std::uint8_t *row, std::size_t y, std::uint8_t *out);

} // namespace vornelfocus

#endif

// The gradient measure's coarse scale, fed by the measure's pass one row
// at a time: each row's samples added into the columns' sums of its 4-row
// group, the group's columns summed four by four into a row of bins, and
// once three rows of bins are whole, the responses of the middle one.
// Portable C++; the sums are integers, so every target gives the same.
#include "measures/gradient_coarse.h"

#include "measures/gradient_noise.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vornelfocus {

namespace {

std::uint64_t aligned(std::uint64_t bytes)
{
    return (bytes + 31) / 32 * 32;
}

// A bin's sum is below 2^20: its responses (16 bins weighed 1 or 2 with
// either sign) are below 2^24 in size, their squares and the two
// directions' sum below 2^49, and a block's 16 bins below 2^53.
using bin_sum = coarse_bin_sum;

// The first row of a group sets the columns' sums, the others add to them;
// a loop of its own for each width of sample, so that the compiler
// vectorises each. Four 8-bit samples sum to at most 1020: their columns
// are 16 bits wide, twice as many to a vector.
template <typename sample, typename column>
void set_columns(const sample *row, std::size_t count, column *columns)
{
    for (std::size_t x = 0; x < count; ++x) {
        columns[x] = row[x];
    }
}

template <typename sample, typename column>
void add_to_columns(const sample *row, std::size_t count, column *columns)
{
    for (std::size_t x = 0; x < count; ++x) {
        columns[x] = static_cast<column>(columns[x] + row[x]);
    }
}

// The bins of one row of bins from its columns' sums, each sample counted
// scale times (257: 8-bit samples on the 16-bit scale).
template <typename column>
void bins_of_columns(const column *columns, std::size_t bins, bin_sum scale, bin_sum *out)
{
    for (std::size_t j = 0; j < bins; ++j) {
        const column *c = columns + coarse_bin_side * j;
        out[j] = scale * (bin_sum{c[0]} + c[1] + c[2] + c[3]);
    }
}

// The squared responses, both directions, of the bins of the middle row
// (b) between rows a and c, added to the blocks they lie in.
void add_response_row(const bin_sum *a, const bin_sum *b, const bin_sum *c, std::size_t bins,
                      coarse_block *block_row, std::size_t blocks_across)
{
    const std::size_t bins_a_block = gradient_block_side / coarse_bin_side;
    // Block x takes the bins from bins_a_block x on, the last one every bin
    // to the end; a block's sum is kept in a register until it is whole.
    for (std::size_t x = 0; x < blocks_across; ++x) {
        const std::size_t first = x == 0 ? 1 : bins_a_block * x;
        const std::size_t end =
            x + 1 == blocks_across ? bins - 1 : std::min(bins - 1, bins_a_block * (x + 1));
        std::uint64_t energy = 0;
        for (std::size_t j = first; j < end; ++j) {
            // Second differences, [1 -2 1] one way and [1 2 1] the other: a
            // slope (light falling off across the frame) gives none.
            const std::int64_t up = a[j - 1] + 2 * static_cast<std::int64_t>(a[j]) + a[j + 1];
            const std::int64_t middle = b[j - 1] + 2 * static_cast<std::int64_t>(b[j]) + b[j + 1];
            const std::int64_t low = c[j - 1] + 2 * static_cast<std::int64_t>(c[j]) + c[j + 1];
            const std::int64_t left = a[j - 1] + 2 * static_cast<std::int64_t>(b[j - 1]) + c[j - 1];
            const std::int64_t centre = a[j] + 2 * static_cast<std::int64_t>(b[j]) + c[j];
            const std::int64_t right =
                a[j + 1] + 2 * static_cast<std::int64_t>(b[j + 1]) + c[j + 1];
            const std::int64_t across = left - 2 * centre + right;
            const std::int64_t down = up - 2 * middle + low;
            energy += static_cast<std::uint64_t>(across * across + down * down);
        }
        if (end > first) {
            block_row[x].energy += energy;
            block_row[x].bins += static_cast<std::uint32_t>(end - first);
        }
    }
}

// Row y: into the columns of its group; the group's last row makes a row
// of bins, and from the third row of bins on, the responses of the one
// before.
template <typename column, typename sample>
void add_row(coarse_pass *pass, const sample *row, std::size_t y, bin_sum scale)
{
    auto *columns = reinterpret_cast<column *>(pass->columns);
    const std::size_t i = y / coarse_bin_side;
    if (i >= pass->bins_down) {
        return;
    }
    const std::size_t r = y % coarse_bin_side;
    if (r == 0) {
        set_columns(row, pass->used, columns);
        return;
    }
    add_to_columns(row, pass->used, columns);
    if (r + 1 < coarse_bin_side) {
        return;
    }
    bin_sum *sums = pass->ring[i % 3];
    bins_of_columns(static_cast<const column *>(columns), pass->bins_across, scale, sums);
    if (i >= 2) {
        const std::size_t bins_a_block = gradient_block_side / coarse_bin_side;
        const std::size_t down = (i - 1) / bins_a_block;
        const std::size_t block_y = down < pass->blocks_down ? down : pass->blocks_down - 1;
        add_response_row(pass->ring[(i - 2) % 3], pass->ring[(i - 1) % 3], sums, pass->bins_across,
                         pass->blocks + block_y * pass->blocks_across, pass->blocks_across);
    }
}

} // namespace

std::uint64_t coarse_pass_bytes(std::uint64_t width)
{
    const std::uint64_t bins = width / coarse_bin_side;
    return aligned(width * sizeof(bin_sum)) + 3 * aligned(bins * sizeof(bin_sum));
}

coarse_pass start_coarse_pass(std::size_t width, std::size_t height, std::size_t blocks_across,
                              std::size_t blocks_down, unsigned char *room, coarse_block *blocks)
{
    for (std::size_t k = 0; k < blocks_across * blocks_down; ++k) {
        blocks[k] = coarse_block{0, 0};
    }
    coarse_pass pass{};
    pass.bins_across = width / coarse_bin_side;
    pass.bins_down = height / coarse_bin_side;
    if (pass.bins_across < 3 || pass.bins_down < 3 || blocks_across == 0 || blocks_down == 0) {
        pass.bins_down = 0;
    }
    pass.used = pass.bins_across * coarse_bin_side;
    pass.blocks_across = blocks_across;
    pass.blocks_down = blocks_down;
    pass.blocks = blocks;
    pass.columns = room;
    unsigned char *bin_room =
        room + static_cast<std::size_t>(aligned(std::uint64_t{width} * sizeof(bin_sum)));
    const auto bin_bytes = static_cast<std::size_t>(aligned(pass.bins_across * sizeof(bin_sum)));
    for (std::size_t k = 0; k < 3; ++k) {
        pass.ring[k] = reinterpret_cast<bin_sum *>(bin_room + k * bin_bytes);
    }
    return pass;
}

void add_coarse_row(coarse_pass *pass, const std::uint16_t *row, std::size_t y)
{
    add_row<bin_sum>(pass, row, y, 1u);
}

void add_coarse_row(coarse_pass *pass, const std::uint8_t *row, std::size_t y)
{
    add_row<std::uint16_t>(pass, row, y, 257u);
}

} // namespace vornelfocus

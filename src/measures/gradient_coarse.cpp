// The gradient measure's coarse scale: one pass over the region's rows,
// summing each row's samples four by four into a row of bins, and once
// three rows of bins are whole, the responses of the middle one.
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

// A bin's sum is at most 16 x 65535, below 2^20: its responses (16 bins
// weighed 1 or 2 with either sign) are below 2^24 in size, their squares
// and the two directions' sum below 2^49, and a block's 16 bins below
// 2^53.
using bin_sum = std::uint32_t;

// Adds a row of count samples to the columns' sums; a loop of its own for
// each width of sample, so that the compiler vectorises each.
template <typename sample>
void add_to_columns(const sample *row, std::size_t count, bin_sum *columns)
{
    for (std::size_t x = 0; x < count; ++x) {
        columns[x] += row[x];
    }
}

// The bins of one row of bins from its columns' sums, each sample counted
// scale times (257: 8-bit samples on the 16-bit scale).
void bins_of_columns(const bin_sum *columns, std::size_t bins, bin_sum scale, bin_sum *out)
{
    for (std::size_t j = 0; j < bins; ++j) {
        const bin_sum *c = columns + coarse_bin_side * j;
        out[j] = scale * (c[0] + c[1] + c[2] + c[3]);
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

} // namespace

std::uint64_t coarse_pass_bytes(std::uint64_t width)
{
    const std::uint64_t bins = width / coarse_bin_side;
    return aligned(width * sizeof(std::uint16_t)) + aligned(width * sizeof(bin_sum)) +
           3 * aligned(bins * sizeof(bin_sum));
}

void gather_coarse_blocks(const image_view &view, const vornelfocus_region &region,
                          std::size_t blocks_across, std::size_t blocks_down, unsigned char *room,
                          coarse_block *blocks)
{
    for (std::size_t k = 0; k < blocks_across * blocks_down; ++k) {
        blocks[k] = coarse_block{0, 0};
    }
    const auto w = static_cast<std::size_t>(region.width);
    const auto h = static_cast<std::size_t>(region.height);
    const std::size_t bins_across = w / coarse_bin_side;
    const std::size_t bins_down = h / coarse_bin_side;
    if (bins_across < 3 || bins_down < 3 || blocks_across == 0 || blocks_down == 0) {
        return;
    }
    // Rows of 16-bit grey samples aligned as 16-bit words, and of 8-bit grey
    // ones, are read where the image holds them; the others are read into
    // row as 16-bit samples, or 8-bit ones as they are.
    const image_form &form = view.form;
    const bool narrow = form.eight_bit;
    const bool in_place =
        narrow ? form.pixel_bytes == 1
               : form.pixel_bytes == 2 && reinterpret_cast<std::uintptr_t>(view.pixels) % 2 == 0;
    unsigned char *row = room;
    auto *columns = reinterpret_cast<bin_sum *>(room + aligned(w * sizeof(std::uint16_t)));
    unsigned char *bin_room =
        room + aligned(w * sizeof(std::uint16_t)) + aligned(w * sizeof(bin_sum));
    const auto bin_bytes = static_cast<std::size_t>(aligned(bins_across * sizeof(bin_sum)));
    bin_sum *ring[3];
    for (std::size_t k = 0; k < 3; ++k) {
        ring[k] = reinterpret_cast<bin_sum *>(bin_room + k * bin_bytes);
    }
    const std::size_t bins_a_block = gradient_block_side / coarse_bin_side;
    const std::size_t used = bins_across * coarse_bin_side;
    const auto left = static_cast<std::size_t>(region.left);
    const auto top = static_cast<std::size_t>(region.top);
    for (std::size_t i = 0; i < bins_down; ++i) {
        for (std::size_t x = 0; x < used; ++x) {
            columns[x] = 0;
        }
        for (std::size_t r = 0; r < coarse_bin_side; ++r) {
            const unsigned char *first = pixel_at(view, left, top + coarse_bin_side * i + r);
            const unsigned char *own = first + form.sample_at;
            if (narrow) {
                const unsigned char *samples = own;
                if (!in_place) {
                    read_narrow_samples(form, first, used, row);
                    samples = row;
                }
                add_to_columns(samples, used, columns);
            } else if (in_place) {
                add_to_columns(reinterpret_cast<const std::uint16_t *>(own), used, columns);
            } else {
                auto *samples = reinterpret_cast<std::uint16_t *>(row);
                read_samples(form, first, used, samples);
                add_to_columns(static_cast<const std::uint16_t *>(samples), used, columns);
            }
        }
        bin_sum *sums = ring[i % 3];
        bins_of_columns(columns, bins_across, narrow ? 257u : 1u, sums);
        if (i >= 2) {
            std::size_t y = (i - 1) / bins_a_block;
            y = y < blocks_down ? y : blocks_down - 1;
            add_response_row(ring[(i - 2) % 3], ring[(i - 1) % 3], sums, bins_across,
                             blocks + y * blocks_across, blocks_across);
        }
    }
}

} // namespace vornelfocus

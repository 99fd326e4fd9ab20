// The gradient measure's pass over a region's rows. A row of blocks at a
// time (its 16 rows and one above and below) goes to the kernels
// (gradient_sums.cpp): 16-bit grey rows as the image holds them, 8-bit grey
// rows too (the kernels that sum 8-bit samples as they are), every other
// form through rows of samples read from it. Each row, as it is read, goes
// to the coarse scale too (gradient_coarse.cpp).
#include "measures/gradient_blocks.h"

#include "measures/gradient_sums.h"

#include <cstddef>
#include <cstdint>

namespace vornelfocus {

namespace {

std::uint64_t aligned(std::uint64_t bytes)
{
    return (bytes + 31) / 32 * 32;
}

// The bytes between two rows of samples read: a whole number of 32 bytes,
// never of 1024, so that the rows of a row of blocks fall in different sets
// of the first level cache.
std::uint64_t slot_bytes_of(std::uint64_t width)
{
    const std::uint64_t bytes = aligned(width * sizeof(std::uint16_t));
    return bytes % 1024 == 0 ? bytes + 64 : bytes;
}

std::uint64_t blocks_across_of(std::uint64_t width)
{
    return (width - 2 + gradient_block_side - 1) / gradient_block_side;
}

// The rows a row of blocks needs: its own and one above and below.
constexpr std::size_t row_slots = gradient_block_side + 2;

// Where the pass takes its rows from.
struct row_source {
    const image_view *view;
    std::size_t left;
    std::size_t top;
    std::size_t width;
    bool narrow;   // 8-bit samples as they are, else 16-bit ones
    bool in_place; // the image's own rows
    bool plain;    // else rows of the image's own samples, copied to their slot
    unsigned char *slots[row_slots];
    coarse_pass *coarse;
};

// Row y of the region, in slot y % row_slots unless the image's own row
// serves; the rows come in turn from 0 on, and each goes to the coarse
// scale while it is at hand.
const unsigned char *row_of(const row_source &source, std::size_t y)
{
    const unsigned char *first = pixel_at(*source.view, source.left, source.top + y);
    const unsigned char *row = first + source.view->form.sample_at;
    if (source.plain) {
        // Copied and added to the coarse scale in one pass over the row.
        unsigned char *slot = source.slots[y % row_slots];
        if (source.narrow) {
            copy_coarse_row(source.coarse, row, y, slot);
        } else {
            copy_coarse_row(source.coarse, reinterpret_cast<const std::uint16_t *>(row), y,
                            reinterpret_cast<std::uint16_t *>(slot));
        }
        return slot;
    }
    if (!source.in_place) {
        unsigned char *slot = source.slots[y % row_slots];
        if (source.narrow) {
            read_narrow_samples(source.view->form, first, source.width, slot);
        } else {
            read_samples(source.view->form, first, source.width,
                         reinterpret_cast<std::uint16_t *>(slot));
        }
        row = slot;
    }
    if (source.narrow) {
        add_coarse_row(source.coarse, row, y);
    } else {
        add_coarse_row(source.coarse, reinterpret_cast<const std::uint16_t *>(row), y);
    }
    return row;
}

// Counts samples first ... end - 1 of a row.
void count_samples(const row_source &source, const unsigned char *row, std::size_t first,
                   std::size_t end, region_samples *counted)
{
    std::uint64_t sum = 0;
    std::uint64_t clipped = 0;
    if (source.narrow) {
        for (std::size_t x = first; x < end; ++x) {
            sum += 257u * row[x];
            clipped += row[x] == 255 ? 1u : 0u;
        }
    } else {
        const auto *samples = reinterpret_cast<const std::uint16_t *>(row);
        for (std::size_t x = first; x < end; ++x) {
            sum += samples[x];
            clipped += samples[x] == 65535 ? 1u : 0u;
        }
    }
    counted->sum += sum;
    counted->clipped += clipped;
}

} // namespace

std::uint64_t gradient_pass_bytes(std::uint64_t width)
{
    return row_slots * slot_bytes_of(width) + block_row_bytes(blocks_across_of(width)) +
           coarse_pass_bytes(width);
}

region_samples gather_gradient_blocks(const image_view &view, const vornelfocus_region &region,
                                      unsigned char *room, gradient_block *blocks,
                                      coarse_block *coarse)
{
    const auto w = static_cast<std::size_t>(region.width);
    const auto h = static_cast<std::size_t>(region.height);
    const auto blocks_across = static_cast<std::size_t>(blocks_across_of(w));
    const auto slot_bytes = static_cast<std::size_t>(slot_bytes_of(w));
    const image_form &form = view.form;
    row_source source{};
    source.view = &view;
    source.left = static_cast<std::size_t>(region.left);
    source.top = static_cast<std::size_t>(region.top);
    source.width = w;
    source.narrow = form.eight_bit && gradient_narrow_rows();
    for (std::size_t k = 0; k < row_slots; ++k) {
        source.slots[k] = room + k * slot_bytes;
    }
    // 16-bit rows serve as they are where their samples are aligned as
    // 16-bit words, and 8-bit grey rows, unless the image's rows are a
    // whole number of 1024 bytes apart: then the rows of a row of blocks
    // would fall in the same few sets of the first level cache, and rows
    // copied to the slots are faster (the coarse scale copies them as it
    // sums them, so that each is read from the image once).
    const std::size_t image_row_bytes = form.pixel_bytes * static_cast<std::size_t>(view.width);
    const bool grey = source.narrow ? form.pixel_bytes == 1
                                    : form.pixel_bytes == 2 &&
                                          reinterpret_cast<std::uintptr_t>(view.pixels) % 2 == 0;
    source.in_place = grey && image_row_bytes % 1024 != 0;
    source.plain = grey && !source.in_place;
    const auto sums_bytes = static_cast<std::size_t>(block_row_bytes(blocks_across));
    const block_row sums = block_row_at(room + row_slots * slot_bytes, blocks_across);
    const std::size_t blocks_down = (h - 2 + gradient_block_side - 1) / gradient_block_side;
    coarse_pass coarse_rows = start_coarse_pass(w, h, blocks_across, blocks_down,
                                                room + row_slots * slot_bytes + sums_bytes, coarse);
    source.coarse = &coarse_rows;

    // The samples of the interior pixels are counted with their blocks;
    // those of the border here.
    region_samples counted{0, 0};
    const unsigned char *rows[row_slots] = {};
    rows[0] = row_of(source, 0);
    rows[1] = row_of(source, 1);
    count_samples(source, rows[0], 0, w, &counted);
    std::size_t kept = 0;
    for (std::size_t first = 1; first + 1 < h; first += gradient_block_side) {
        // Interior rows first ... last - 1, rows first - 1 ... last; the
        // first two are the last two of the row of blocks before.
        const std::size_t last =
            h - 1 - first < gradient_block_side ? h - 1 : first + gradient_block_side;
        const unsigned char *block_rows[row_slots];
        for (std::size_t y = first - 1; y <= last; ++y) {
            if (y > first) {
                rows[y % row_slots] = row_of(source, y);
            }
            block_rows[y - (first - 1)] = rows[y % row_slots];
        }
        const std::size_t count = last - first + 2;
        // The next row of blocks reads rows last + 1 on: asked of the memory
        // while this one is summed.
        rows_ahead ahead{nullptr, image_row_bytes, form.pixel_bytes * w, 0};
        if (last + 1 < h) {
            ahead.first = pixel_at(view, source.left, source.top + last + 1);
            ahead.count = h - 1 - last < gradient_block_side ? h - 1 - last : gradient_block_side;
        }
        clear_block_row(sums, blocks_across);
        if (source.narrow) {
            add_narrow_block_rows(reinterpret_cast<const std::uint8_t *const *>(block_rows), count,
                                  w, sums, ahead);
        } else {
            const std::uint16_t *wide_rows[row_slots];
            for (std::size_t k = 0; k < count; ++k) {
                wide_rows[k] = reinterpret_cast<const std::uint16_t *>(block_rows[k]);
            }
            add_block_rows(wide_rows, count, w, sums, ahead);
        }
        for (std::size_t k = 1; k + 1 < count; ++k) {
            count_samples(source, block_rows[k], 0, 1, &counted);
            count_samples(source, block_rows[k], w - 1, w, &counted);
        }
        for (std::size_t b = 0; b < blocks_across; ++b) {
            const block_totals t = block_totals_of(sums, b);
            counted.sum += t.brightness;
            counted.clipped += t.clipped;
            blocks[kept++] = gradient_block{
                t.energy, t.checker, static_cast<std::uint32_t>(t.brightness),
                static_cast<std::uint16_t>(t.count), static_cast<std::uint16_t>(t.clipped)};
        }
    }
    count_samples(source, rows[(h - 1) % row_slots], 0, w, &counted);
    return counted;
}

} // namespace vornelfocus

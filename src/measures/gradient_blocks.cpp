// The gradient measure's pass over a region's rows. Three rows at a time
// go to the kernels (gradient_sums.cpp): 16-bit grey rows as the image
// holds them, 8-bit grey rows too (the kernels that sum 8-bit samples as
// they are), every other form through a row of samples read from it.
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

std::uint64_t blocks_across_of(std::uint64_t width)
{
    return (width - 2 + gradient_block_side - 1) / gradient_block_side;
}

// Where the pass takes its rows from.
struct row_source {
    const image_view *view;
    std::size_t left;
    std::size_t top;
    std::size_t width;
    bool narrow;   // 8-bit samples as they are, else 16-bit ones
    bool in_place; // the image's own rows
    unsigned char *slots[3];
};

// Row y of the region, in slot y % 3 unless the image's own row serves.
const unsigned char *row_of(const row_source &source, std::size_t y)
{
    const unsigned char *first = pixel_at(*source.view, source.left, source.top + y);
    if (source.in_place) {
        return first + source.view->form.sample_at;
    }
    unsigned char *slot = source.slots[y % 3];
    if (source.narrow) {
        read_narrow_samples(source.view->form, first, source.width, slot);
    } else {
        read_samples(source.view->form, first, source.width,
                     reinterpret_cast<std::uint16_t *>(slot));
    }
    return slot;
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
    return 3 * aligned(width * sizeof(std::uint16_t)) + block_row_bytes(blocks_across_of(width));
}

region_samples gather_gradient_blocks(const image_view &view, const vornelfocus_region &region,
                                      unsigned char *room, gradient_block *blocks)
{
    const auto w = static_cast<std::size_t>(region.width);
    const auto h = static_cast<std::size_t>(region.height);
    const auto blocks_across = static_cast<std::size_t>(blocks_across_of(w));
    const auto slot_bytes = static_cast<std::size_t>(aligned(w * sizeof(std::uint16_t)));
    const image_form &form = view.form;
    row_source source{&view,
                      static_cast<std::size_t>(region.left),
                      static_cast<std::size_t>(region.top),
                      w,
                      form.eight_bit && gradient_narrow_rows(),
                      false,
                      {room, room + slot_bytes, room + 2 * slot_bytes}};
    // 16-bit rows serve as they are where their samples are aligned as
    // 16-bit words.
    source.in_place = source.narrow ? form.pixel_bytes == 1
                                    : form.pixel_bytes == 2 &&
                                          reinterpret_cast<std::uintptr_t>(view.pixels) % 2 == 0;
    const block_row sums = block_row_at(room + 3 * slot_bytes, blocks_across);

    // The samples of the interior pixels are counted with their blocks;
    // those of the border here.
    region_samples counted{0, 0};
    const unsigned char *rows[3] = {row_of(source, 0), row_of(source, 1), nullptr};
    count_samples(source, rows[0], 0, w, &counted);
    std::size_t kept = 0;
    for (std::size_t y = 1; y + 1 < h; ++y) {
        if ((y - 1) % gradient_block_side == 0) {
            clear_block_row(sums, blocks_across);
        }
        rows[(y + 1) % 3] = row_of(source, y + 1);
        const unsigned char *above = rows[(y - 1) % 3];
        const unsigned char *here = rows[y % 3];
        const unsigned char *below = rows[(y + 1) % 3];
        if (source.narrow) {
            add_narrow_row_sums(above, here, below, w, sums);
        } else {
            add_row_sums(reinterpret_cast<const std::uint16_t *>(above),
                         reinterpret_cast<const std::uint16_t *>(here),
                         reinterpret_cast<const std::uint16_t *>(below), w, sums);
        }
        count_samples(source, here, 0, 1, &counted);
        count_samples(source, here, w - 1, w, &counted);
        if ((y - 1) % gradient_block_side == gradient_block_side - 1 || y + 2 == h) {
            for (std::size_t b = 0; b < blocks_across; ++b) {
                const block_totals t = block_totals_of(sums, b);
                counted.sum += t.brightness;
                counted.clipped += t.clipped;
                blocks[kept++] =
                    gradient_block{t.energy, t.checker, t.brightness, t.count, t.clipped};
            }
        }
    }
    count_samples(source, rows[(h - 1) % 3], 0, w, &counted);
    return counted;
}

} // namespace vornelfocus

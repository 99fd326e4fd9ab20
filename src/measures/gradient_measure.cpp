// The gradient measure over a region: Sobel responses in both directions,
// squared and summed over the region's interior, the noise's share taken
// off (gradient_noise.cpp), as the root of the mean per pixel.
#include "measures/gradient_measure.h"

#include "measures/gradient_noise.h"
#include "platform/platform.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vornelfocus {

namespace {

// A sum of squares that may pass 2^64: two words.
struct wide_sum {
    std::uint64_t low;
    std::uint64_t high;
};

void add_wide(wide_sum *sum, std::uint64_t value)
{
    sum->low += value;
    sum->high += sum->low < value ? 1u : 0u;
}

double wide_to_double(const wide_sum &sum)
{
    return static_cast<double>(sum.high) * 18446744073709551616.0 + static_cast<double>(sum.low);
}

// What one block gathers while its rows pass, before its figures are kept.
struct block_sums {
    std::uint64_t energy;
    std::uint64_t checker_energy;
    std::uint64_t brightness;
    std::uint32_t count;
    std::uint32_t clipped;
};

// The responses of one row of interior pixels x = 1 ... n - 2 from rows
// above, here and below (n samples each), added to the sums of their
// blocks ((x - 1) / 16).
void add_row(const std::uint16_t *above, const std::uint16_t *here, const std::uint16_t *below,
             std::size_t n, block_sums *blocks)
{
    for (std::size_t x = 1; x + 1 < n; ++x) {
        const std::int32_t l_a = above[x - 1], c_a = above[x], r_a = above[x + 1];
        const std::int32_t l_h = here[x - 1], c_h = here[x], r_h = here[x + 1];
        const std::int32_t l_b = below[x - 1], c_b = below[x], r_b = below[x + 1];
        const std::int32_t gx = (r_a + 2 * r_h + r_b) - (l_a + 2 * l_h + l_b);
        const std::int32_t gy = (l_b + 2 * c_b + r_b) - (l_a + 2 * c_a + r_a);
        const std::int32_t vl = l_a - 2 * l_h + l_b;
        const std::int32_t vc = c_a - 2 * c_h + c_b;
        const std::int32_t vr = r_a - 2 * r_h + r_b;
        const std::int32_t checker = vl - 2 * vc + vr;
        block_sums &b = blocks[(x - 1) / gradient_block_side];
        b.energy += static_cast<std::uint64_t>(std::int64_t{gx} * gx) +
                    static_cast<std::uint64_t>(std::int64_t{gy} * gy);
        b.checker_energy += static_cast<std::uint64_t>(std::int64_t{checker} * checker);
        b.brightness += static_cast<std::uint32_t>(c_h);
        b.count += 1;
        b.clipped += c_h == 65535 ? 1u : 0u;
    }
}

// The samples read so far, and how many of them are at 65535.
struct sample_count {
    std::uint64_t sum;
    std::uint64_t clipped;
};

// Reads w samples of row y from column left on into out, and counts them.
void read_row(const image_view &view, std::size_t left, std::size_t y, std::size_t w,
              std::uint16_t *out, sample_count *counted)
{
    read_samples(view.form, pixel_at(view, left, y), w, out);
    std::uint64_t sum = 0;
    std::uint64_t clipped = 0;
    for (std::size_t x = 0; x < w; ++x) {
        sum += out[x];
        clipped += out[x] == 65535 ? 1u : 0u;
    }
    counted->sum += sum;
    counted->clipped += clipped;
}

// The value of a mean energy per pixel: the root, a quarter of it (a Sobel
// response to a step of one unit is 4), in tenths.
int value_of_energy(double mean_energy)
{
    if (!(mean_energy > 0.0)) {
        return 0;
    }
    const double tenths = std::sqrt(mean_energy) * 2.5;
    return tenths >= 2147483647.0 ? 2147483647 : static_cast<int>(tenths);
}

// noise_value is the value a noise estimate off by a tenth of the noise
// energy would leave, about a quarter of the value of the noise alone: a
// capture is no_detail when its value is at most 125 % of it, its detail at
// most a tenth of the noise's energy.
constexpr double noise_value_share = 1.0 / 16.0;

} // namespace

int measure_gradient(const image_view &view, const vornelfocus_region &region,
                     gradient_figures *figures)
{
    *figures = gradient_figures{0, -1, -1, 0, 0, 0, 0};
    if (region.width < gradient_smallest_side || region.height < gradient_smallest_side) {
        return VORNELFOCUS_TOO_SMALL;
    }
    const auto w = static_cast<std::size_t>(region.width);
    const auto h = static_cast<std::size_t>(region.height);
    const std::size_t blocks_across = (w - 2 + gradient_block_side - 1) / gradient_block_side;
    const std::size_t blocks_down = (h - 2 + gradient_block_side - 1) / gradient_block_side;
    const std::size_t block_count = blocks_across * blocks_down;

    // One heap request: three rows of samples, the sums of a row of blocks,
    // the figures of every block, and the noise estimate's room.
    const std::size_t rows_bytes = (3 * w * sizeof(std::uint16_t) + 15) / 16 * 16;
    const std::size_t sums_bytes = blocks_across * sizeof(block_sums);
    const std::size_t kept_bytes = block_count * sizeof(gradient_block);
    const std::size_t scratch_bytes = gradient_noise_scratch_bytes(block_count);
    auto *block = static_cast<unsigned char *>(
        heap_allocate(rows_bytes + sums_bytes + kept_bytes + scratch_bytes));
    if (block == nullptr) {
        return VORNELFOCUS_NO_MEMORY;
    }
    auto *rows = reinterpret_cast<std::uint16_t *>(block);
    auto *sums = reinterpret_cast<block_sums *>(block + rows_bytes);
    auto *kept = reinterpret_cast<gradient_block *>(block + rows_bytes + sums_bytes);
    void *scratch = block + rows_bytes + sums_bytes + kept_bytes;

    const auto left = static_cast<std::size_t>(region.left);
    const auto top = static_cast<std::size_t>(region.top);
    sample_count counted{0, 0};
    read_row(view, left, top, w, rows, &counted);
    read_row(view, left, top + 1, w, rows + w, &counted);
    wide_sum energy{0, 0};
    std::size_t kept_count = 0;
    for (std::size_t y = 1; y + 1 < h; ++y) {
        if ((y - 1) % gradient_block_side == 0) {
            for (std::size_t b = 0; b < blocks_across; ++b) {
                sums[b] = block_sums{0, 0, 0, 0, 0};
            }
        }
        read_row(view, left, top + y + 1, w, rows + w * ((y + 1) % 3), &counted);
        add_row(rows + w * ((y - 1) % 3), rows + w * (y % 3), rows + w * ((y + 1) % 3), w, sums);
        if ((y - 1) % gradient_block_side == gradient_block_side - 1 || y + 2 == h) {
            for (std::size_t b = 0; b < blocks_across; ++b) {
                add_wide(&energy, sums[b].energy);
                kept[kept_count++] = gradient_block{sums[b].checker_energy, sums[b].brightness,
                                                    sums[b].count, sums[b].clipped};
            }
        }
    }
    const double noise = gradient_noise_energy(kept, kept_count, scratch);
    heap_release(block);

    const double pixels = static_cast<double>((w - 2) * (h - 2));
    const double detail = wide_to_double(energy) - noise;
    figures->rows = region.height;
    figures->first_column = region.left;
    figures->last_column = region.left + region.width - 1;
    figures->sample_sum = counted.sum;
    figures->samples = static_cast<std::uint64_t>(w) * h;
    figures->clipped = counted.clipped;
    figures->noise_value = value_of_energy(noise_value_share * (noise / pixels));
    return value_of_energy(detail / pixels);
}

} // namespace vornelfocus

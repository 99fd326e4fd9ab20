// The gradient measure over a region: Sobel responses in both directions,
// squared and summed over the region's interior, the noise's share taken
// off (gradient_noise.cpp), as the root of the mean per pixel.
#include "measures/gradient_measure.h"

#include "measures/gradient_blocks.h"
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

// The next part of bytes bytes of a block, from *next on.
unsigned char *take(unsigned char **next, std::uint64_t bytes)
{
    unsigned char *part = *next;
    *next += static_cast<std::size_t>(bytes);
    return part;
}

// bytes rounded up to a whole 32.
std::uint64_t aligned(std::uint64_t bytes)
{
    return (bytes + 31) / 32 * 32;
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

// noise_value is the value noise alone can leave when its estimate is off
// by a tenth of its energy, or by four of the estimate's deviations when
// they are more (a small region, few flat blocks): a capture is no_detail
// when its value is at most 125 % of it, so the noise's share is that
// error / 1.5625, at least a sixteenth.
constexpr double least_noise_share = 1.0 / 16.0;
constexpr double deviation_share = 4.0 / 1.5625;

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
    const std::uint64_t blocks_across = (w - 2 + gradient_block_side - 1) / gradient_block_side;
    const std::uint64_t blocks_down = (h - 2 + gradient_block_side - 1) / gradient_block_side;
    const std::uint64_t block_count = blocks_across * blocks_down;

    // One heap request: the pass's rows and sums, the figures of every
    // block, and the noise estimate's room; each part starts on a 32-byte
    // boundary. Sizes in 64 bits: a region the address space cannot hold
    // the figures of is refused as the heap would.
    const std::uint64_t pass_bytes = gradient_pass_bytes(w);
    const std::uint64_t kept_bytes = aligned(block_count * sizeof(gradient_block));
    const std::uint64_t scratch_bytes = gradient_noise_scratch_bytes(block_count);
    const std::uint64_t total = 32 + pass_bytes + kept_bytes + scratch_bytes;
    if (total > SIZE_MAX) {
        return VORNELFOCUS_NO_MEMORY;
    }
    auto *memory = static_cast<unsigned char *>(heap_allocate(static_cast<std::size_t>(total)));
    if (memory == nullptr) {
        return VORNELFOCUS_NO_MEMORY;
    }
    unsigned char *next = memory + (32 - reinterpret_cast<std::uintptr_t>(memory) % 32) % 32;
    unsigned char *pass = take(&next, pass_bytes);
    auto *kept = reinterpret_cast<gradient_block *>(take(&next, kept_bytes));
    void *scratch = take(&next, scratch_bytes);

    const region_samples counted = gather_gradient_blocks(view, region, pass, kept);
    const auto kept_count = static_cast<std::size_t>(block_count);
    wide_sum energy{0, 0};
    for (std::size_t k = 0; k < kept_count; ++k) {
        add_wide(&energy, kept[k].energy);
    }
    gradient_noise noise;
    estimate_gradient_noise(kept, kept_count, scratch, &noise);
    heap_release(memory);

    const double pixels = static_cast<double>((w - 2) * (h - 2));
    const double detail = wide_to_double(energy) - noise.energy;
    const double by_chance = deviation_share * noise.deviation;
    const double share = by_chance > least_noise_share ? by_chance : least_noise_share;
    figures->rows = region.height;
    figures->first_column = region.left;
    figures->last_column = region.left + region.width - 1;
    figures->sample_sum = counted.sum;
    figures->samples = static_cast<std::uint64_t>(w) * h;
    figures->clipped = counted.clipped;
    // At least a tenth of a unit: a value of 0.1 is never detail.
    const int noise_value = value_of_energy(share * (noise.energy / pixels));
    figures->noise_value = noise_value > 1 ? noise_value : 1;
    return value_of_energy(detail / pixels);
}

} // namespace vornelfocus

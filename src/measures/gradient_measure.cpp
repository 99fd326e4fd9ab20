// The gradient measure over a region: Sobel responses in both directions,
// squared and summed over the region's interior block by block, and the
// same at a coarse scale (the region binned 4 x 4, gradient_coarse.cpp),
// the blocks beside clipped light that spreads left out (or counted in
// part), the noise's share taken off (gradient_noise.cpp), as the root of
// the mean per pixel.
#include "measures/gradient_measure.h"

#include "measures/gradient_blocks.h"
#include "measures/gradient_coarse.h"
#include "measures/gradient_noise.h"
#include "platform/platform.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
// by a twentieth of its energy, or by four of the estimate's deviations
// when they are more (a small region, few flat blocks): a capture is
// no_detail when its value is at most 125 % of it, so the noise's share is
// that error / 1.5625, at least a thirty-second. The estimate of white
// noise is unbiased (the checkerboard and Sobel responses of independent
// samples keep a fixed ratio, clipped or not), so a larger floor only hid
// faint detail: dim captures on a noisy sensor, edges in one direction.
constexpr double least_noise_share = 1.0 / 32.0;
constexpr double deviation_share = 4.0 / 1.5625;

// The share of the noise's energy that noise_value stands for, given the
// estimate's relative deviation.
double noise_share(double deviation)
{
    const double by_chance = deviation_share * deviation;
    return by_chance > least_noise_share ? by_chance : least_noise_share;
}

// A block within clip_reach blocks (across, down or both) of one whose
// light spreads is not counted while the blocks far from clipping are a
// good part of the region: a small clipped part's true brightness is
// unknown, and as focus is lost its light spreads as far as the blur
// reaches, with rims steeper than any detail of the scene, so that the
// energy there rises with blur. Where clipping is everywhere (an
// over-exposed scene), the edges of the clipped parts are the detail there
// is: with the blocks far from any clipped one between no_exclusion_share
// and full_exclusion_share of the region's pixels, the blocks near light
// that spreads count in part, so that the value never jumps.
constexpr std::size_t clip_reach = 2;
constexpr double full_exclusion_share = 0.3;
constexpr double no_exclusion_share = 0.15;
// A block is clipped when at least an eighth of it is at 65535.
constexpr std::uint32_t least_clipped_share = 8;

bool is_clipped(const gradient_block &b)
{
    return b.clipped > 0 && b.clipped >= b.count / least_clipped_share;
}

// A clipped block spreads light when half of it is clipped or the rest
// lies below half of full scale (an edge of light above it): the samples
// of a part at full scale that its noise clips spread none, and lie among
// others near them.
bool spreads_light(const gradient_block &b)
{
    if (!is_clipped(b)) {
        return false;
    }
    if (b.clipped >= b.count / 2) {
        return true;
    }
    const std::uint64_t rest = b.brightness - std::uint64_t{65535} * b.clipped;
    return 2 * rest < std::uint64_t{65535} * (b.count - b.clipped);
}

// Sets counted[k] to 0 for the blocks (across x down, row by row) within
// clip_reach of one that holds for the test, and answers the pixels of
// those left.
std::uint64_t mark_far_blocks(const gradient_block *blocks, std::size_t across, std::size_t down,
                              bool (*test)(const gradient_block &), unsigned char *counted)
{
    const std::size_t count = across * down;
    for (std::size_t k = 0; k < count; ++k) {
        counted[k] = 1;
    }
    for (std::size_t y = 0; y < down; ++y) {
        for (std::size_t x = 0; x < across; ++x) {
            if (!test(blocks[y * across + x])) {
                continue;
            }
            const std::size_t top = y > clip_reach ? y - clip_reach : 0;
            const std::size_t left = x > clip_reach ? x - clip_reach : 0;
            const std::size_t bottom = y + clip_reach < down ? y + clip_reach : down - 1;
            const std::size_t right = x + clip_reach < across ? x + clip_reach : across - 1;
            for (std::size_t yy = top; yy <= bottom; ++yy) {
                for (std::size_t xx = left; xx <= right; ++xx) {
                    counted[yy * across + xx] = 0;
                }
            }
        }
    }
    std::uint64_t far_pixels = 0;
    for (std::size_t k = 0; k < count; ++k) {
        far_pixels += counted[k] != 0 ? blocks[k].count : 0u;
    }
    return far_pixels;
}

// Sets counted[k] for the blocks far enough from light that spreads;
// answers the weight the others count with, from 0 (not at all) to 1 (as
// the far ones).
double count_unclipped(const gradient_block *blocks, std::size_t across, std::size_t down,
                       unsigned char *counted)
{
    std::uint64_t pixels = 0;
    bool any_clipped = false;
    for (std::size_t k = 0; k < across * down; ++k) {
        pixels += blocks[k].count;
        any_clipped = any_clipped || is_clipped(blocks[k]);
    }
    // Without a clipped block none spreads light: every block is far.
    if (!any_clipped) {
        std::memset(counted, 1, across * down);
        return 0.0;
    }
    const std::uint64_t far_pixels = mark_far_blocks(blocks, across, down, is_clipped, counted);
    mark_far_blocks(blocks, across, down, spreads_light, counted);
    const double share =
        pixels > 0 ? static_cast<double>(far_pixels) / static_cast<double>(pixels) : 1.0;
    if (share >= full_exclusion_share) {
        return 0.0;
    }
    if (share <= no_exclusion_share) {
        return 1.0;
    }
    return (full_exclusion_share - share) / (full_exclusion_share - no_exclusion_share);
}

// The coarse scale's energy counts with this weight. Its responses to
// white noise of variance v are 72 x 16 v a bin, one bin for every 16
// pixels: at 1/4 the noise's energy is 1.75 times the fine scale's alone
// (24 v a pixel), while detail some ten samples across or wider, which a
// bin's sums see 256 times as strongly as a sample does, counts many
// times over, and a slope not at all.
constexpr double coarse_weight = 1.0 / 4.0;

// The coarse scale is for faint detail that the noise of single samples
// buries; in a bright capture the fine scale sees enough, and the bright
// parts are near clipping, where the edges of clipped light move as it
// spreads, which the coarse scale sees more than the scene's detail. It
// counts in full while the region's mean sample is at most
// coarse_full_mean of full scale, not at all from coarse_none_mean on,
// sliding between: the mean hardly changes with focus, so neither does
// the coarse scale's weight.
constexpr double coarse_full_mean = 0.4;
constexpr double coarse_none_mean = 0.6;

double coarse_share(double mean)
{
    if (mean <= coarse_full_mean) {
        return 1.0;
    }
    if (mean >= coarse_none_mean) {
        return 0.0;
    }
    return (coarse_none_mean - mean) / (coarse_none_mean - coarse_full_mean);
}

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

    // One heap request: the pass's rows and sums (the coarse scale's
    // too), then in the same room the noise estimate's (the pass is over
    // by then), the figures of every block, fine and coarse; each part
    // starts on a 32-byte boundary. Sizes in 64 bits: a region the address
    // space cannot hold the figures of is refused as the heap would.
    const std::uint64_t pass_bytes = gradient_pass_bytes(w);
    const std::uint64_t scratch_bytes = aligned(gradient_noise_scratch_bytes(block_count));
    const std::uint64_t shared_bytes = pass_bytes > scratch_bytes ? pass_bytes : scratch_bytes;
    const std::uint64_t kept_bytes = aligned(block_count * sizeof(gradient_block));
    const std::uint64_t counted_bytes = aligned(block_count);
    const std::uint64_t coarse_bytes = aligned(block_count * sizeof(coarse_block));
    const std::uint64_t total = 32 + shared_bytes + kept_bytes + counted_bytes + coarse_bytes;
    if (total > SIZE_MAX) {
        return VORNELFOCUS_NO_MEMORY;
    }
    auto *memory = static_cast<unsigned char *>(heap_allocate(static_cast<std::size_t>(total)));
    if (memory == nullptr) {
        return VORNELFOCUS_NO_MEMORY;
    }
    unsigned char *next = memory + (32 - reinterpret_cast<std::uintptr_t>(memory) % 32) % 32;
    unsigned char *pass = take(&next, shared_bytes);
    void *scratch = pass;
    auto *kept = reinterpret_cast<gradient_block *>(take(&next, kept_bytes));
    auto *counted_blocks = take(&next, counted_bytes);
    auto *coarse = reinterpret_cast<coarse_block *>(take(&next, coarse_bytes));

    const region_samples counted = gather_gradient_blocks(view, region, pass, kept, coarse);
    const auto kept_count = static_cast<std::size_t>(block_count);
    const double share_weight =
        count_unclipped(kept, static_cast<std::size_t>(blocks_across),
                        static_cast<std::size_t>(blocks_down), counted_blocks);
    wide_sum far_energy{0, 0};
    wide_sum near_energy{0, 0};
    wide_sum far_coarse{0, 0};
    wide_sum near_coarse{0, 0};
    // A branch, not a sum chosen by address: the sums stay in registers.
    for (std::size_t k = 0; k < kept_count; ++k) {
        if (counted_blocks[k] != 0) {
            add_wide(&far_energy, kept[k].energy);
            add_wide(&far_coarse, coarse[k].energy);
        } else {
            add_wide(&near_energy, kept[k].energy);
            add_wide(&near_coarse, coarse[k].energy);
        }
    }
    gradient_noise noise;
    estimate_gradient_noise(kept, coarse, counted_blocks, kept_count, scratch, &noise);
    heap_release(memory);

    const double near_weight = share_weight;
    const double pixels = static_cast<double>((w - 2) * (h - 2));
    const double fine = wide_to_double(far_energy) + near_weight * wide_to_double(near_energy);
    const double coarse_energy =
        wide_to_double(far_coarse) + near_weight * wide_to_double(near_coarse);
    const double mean = static_cast<double>(counted.sum) /
                        (65535.0 * static_cast<double>(static_cast<std::uint64_t>(w) * h));
    const double weight = coarse_weight * coarse_share(mean);
    const double energy = fine + weight * coarse_energy;
    const double fine_noise = noise.energy + near_weight * noise.other_energy;
    const double coarse_noise =
        weight * (noise.coarse_energy + near_weight * noise.coarse_other_energy);
    const double noise_energy = fine_noise + coarse_noise;
    const double detail = energy - noise_energy;
    const double share = noise_share(gradient_noise_deviation(
        noise, noise.pixels + near_weight * noise.other_pixels, fine_noise, coarse_noise));
    figures->rows = region.height;
    figures->first_column = region.left;
    figures->last_column = region.left + region.width - 1;
    figures->sample_sum = counted.sum;
    figures->samples = static_cast<std::uint64_t>(w) * h;
    figures->clipped = counted.clipped;
    // At least a tenth of a unit: a value of 0.1 is never detail.
    const int noise_value = value_of_energy(share * (noise_energy / pixels));
    figures->noise_value = noise_value > 1 ? noise_value : 1;
    return value_of_energy(detail / pixels);
}

} // namespace vornelfocus

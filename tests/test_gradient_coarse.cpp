// The coarse scale row by row: every kernel this processor has gives the
// portable code's blocks, and copies the rows it is asked to copy exactly,
// over rows of 16-bit and of 8-bit samples at the extremes of the samples
// and of the region's size (widths that are not whole bins, blocks or
// vectors, regions too small for three bins).
#include "measures/gradient_coarse.h"
#include "measures/gradient_noise.h"
#include "measures/gradient_sums.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using vornelfocus::coarse_block;
using vornelfocus::gradient_kernel;

enum class pattern {
    top,     // every sample at full scale
    checker, // 0 and full scale alternating across and down
    bars,    // 0 and full scale in bands 4 wide across, 8 high down
    random,  // 0 or full scale at random
    any,     // any sample at random
};

struct region_case {
    const char *name;
    pattern fill;
    std::size_t width;
    std::size_t height;
};

const region_case cases[] = {
    {"TopWidth1030", pattern::top, 1030, 40},     {"CheckerWidth530", pattern::checker, 530, 37},
    {"BarsWidth1024", pattern::bars, 1024, 64},   {"RandomWidth3", pattern::random, 3, 20},
    {"RandomHeight11", pattern::random, 100, 11}, {"RandomWidth12", pattern::random, 12, 12},
    {"RandomWidth18", pattern::random, 18, 30},   {"RandomWidth35", pattern::random, 35, 19},
    {"RandomWidth67", pattern::random, 67, 21},   {"RandomWidth131", pattern::random, 131, 50},
    {"RandomWidth263", pattern::random, 263, 33}, {"AnyWidth69", pattern::any, 69, 27},
    {"AnyWidth4099", pattern::any, 4099, 18},
};

// The region's rows, top the largest sample.
template <typename sample>
std::vector<std::vector<sample>> rows_of(const region_case &c, unsigned top)
{
    std::vector<std::vector<sample>> rows(c.height, std::vector<sample>(c.width));
    std::uint32_t state = 2027;
    for (std::size_t y = 0; y < c.height; ++y) {
        for (std::size_t x = 0; x < c.width; ++x) {
            state = state * 1664525u + 1013904223u;
            bool high = true;
            switch (c.fill) {
            case pattern::top:
                break;
            case pattern::checker:
                high = (x + y) % 2 == 0;
                break;
            case pattern::bars:
                high = (x / 4 + y / 8) % 2 == 0;
                break;
            case pattern::random:
                high = (state >> 31) != 0;
                break;
            case pattern::any:
                rows[y][x] = static_cast<sample>((state >> 8) % (top + 1));
                continue;
            }
            rows[y][x] = static_cast<sample>(high ? top : 0);
        }
    }
    return rows;
}

struct pass_result {
    std::vector<coarse_block> blocks;
    std::vector<std::vector<unsigned char>> copies; // the rows copied, as bytes
};

// A pass over rows by kernel, the rows copied on the way if copy.
template <typename sample>
pass_result pass_of(const std::vector<std::vector<sample>> &rows, gradient_kernel kernel, bool copy)
{
    const std::size_t w = rows[0].size();
    const std::size_t h = rows.size();
    const std::size_t side = vornelfocus::gradient_block_side;
    const std::size_t across = (w - 2 + side - 1) / side;
    const std::size_t down = (h - 2 + side - 1) / side;
    vornelfocus::force_gradient_kernel(kernel);
    std::vector<std::uint64_t> room(vornelfocus::coarse_pass_bytes(w) / 8 + 1);
    pass_result result;
    result.blocks.assign(across * down, coarse_block{7, 7});
    vornelfocus::coarse_pass pass = vornelfocus::start_coarse_pass(
        w, h, across, down, reinterpret_cast<unsigned char *>(room.data()), result.blocks.data());
    for (std::size_t y = 0; y < h; ++y) {
        if (copy) {
            // One sample past the row's end, which the copy must leave.
            std::vector<sample> out(w + 1, sample{1});
            vornelfocus::copy_coarse_row(&pass, rows[y].data(), y, out.data());
            EXPECT_EQ(out[w], sample{1}) << "row " << y;
            out.pop_back();
            EXPECT_EQ(out, rows[y]) << "row " << y;
            result.copies.emplace_back(reinterpret_cast<const unsigned char *>(out.data()),
                                       reinterpret_cast<const unsigned char *>(out.data() + w));
        } else {
            vornelfocus::add_coarse_row(&pass, rows[y].data(), y);
        }
    }
    vornelfocus::force_gradient_kernel(gradient_kernel::automatic);
    return result;
}

const gradient_kernel every_kernel[] = {gradient_kernel::portable, gradient_kernel::sse2,
                                        gradient_kernel::avx2, gradient_kernel::avx512,
                                        gradient_kernel::neon};

template <typename sample>
void expect_every_kernel_as_portable(unsigned top)
{
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = rows_of<sample>(c, top);
        const pass_result expected = pass_of(rows, gradient_kernel::portable, false);
        for (const gradient_kernel kernel : every_kernel) {
            if (!vornelfocus::gradient_kernel_available(kernel)) {
                continue;
            }
            SCOPED_TRACE("kernel " + std::to_string(static_cast<int>(kernel)));
            for (const bool copy : {false, true}) {
                const pass_result got = pass_of(rows, kernel, copy);
                ASSERT_EQ(got.blocks.size(), expected.blocks.size());
                for (std::size_t k = 0; k < got.blocks.size(); ++k) {
                    EXPECT_EQ(got.blocks[k].energy, expected.blocks[k].energy)
                        << "block " << k << (copy ? ", copied" : "");
                    EXPECT_EQ(got.blocks[k].bins, expected.blocks[k].bins)
                        << "block " << k << (copy ? ", copied" : "");
                }
            }
        }
    }
}

TEST(GradientCoarse, WideRowsAsThePortableCode)
{
    expect_every_kernel_as_portable<std::uint16_t>(65535);
}

TEST(GradientCoarse, NarrowRowsAsThePortableCode)
{
    expect_every_kernel_as_portable<std::uint8_t>(255);
}

// One bright bin (sum s) among dark ones, 3 x 3 bins: the middle row's
// [1 2 1] gives 2 s at the centre and 0 either side, so both responses are
// -4 s, 32 s^2 of energy in the one interior bin; 8-bit samples count as
// sample x 257.
TEST(GradientCoarse, OneBrightBinByHand)
{
    struct hand_case {
        unsigned sample;
        bool narrow;
        std::uint64_t energy;
    };
    const hand_case hand[] = {
        {65535, false, 32ull * (16ull * 65535) * (16ull * 65535)},
        {1, false, 32ull * 16 * 16},
        {255, true, 32ull * (16ull * 65535) * (16ull * 65535)},
    };
    region_case c{"Hand", pattern::top, 12, 12};
    for (const auto &k : hand) {
        for (const gradient_kernel kernel : every_kernel) {
            if (!vornelfocus::gradient_kernel_available(kernel)) {
                continue;
            }
            SCOPED_TRACE("kernel " + std::to_string(static_cast<int>(kernel)));
            pass_result got;
            if (k.narrow) {
                auto rows = rows_of<std::uint8_t>(c, 0);
                for (std::size_t y = 4; y < 8; ++y) {
                    for (std::size_t x = 4; x < 8; ++x) {
                        rows[y][x] = static_cast<std::uint8_t>(k.sample);
                    }
                }
                got = pass_of(rows, kernel, false);
            } else {
                auto rows = rows_of<std::uint16_t>(c, 0);
                for (std::size_t y = 4; y < 8; ++y) {
                    for (std::size_t x = 4; x < 8; ++x) {
                        rows[y][x] = static_cast<std::uint16_t>(k.sample);
                    }
                }
                got = pass_of(rows, kernel, false);
            }
            ASSERT_EQ(got.blocks.size(), 1u);
            EXPECT_EQ(got.blocks[0].energy, k.energy);
            EXPECT_EQ(got.blocks[0].bins, 1u);
        }
    }
}

} // namespace

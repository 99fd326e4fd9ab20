// The gradient kernels block by block: every kernel this processor has
// gives the portable kernel's sums of a row of blocks, over rows of 16-bit
// samples and of 8-bit ones, at the extremes of the samples and of the
// rows' width and count (a short block at the end, rows shorter than a
// vector, fewer than 16 rows).
#include "support/sample_images.h"

#include "measures/gradient_noise.h"
#include "measures/gradient_sums.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vornelfocus::gradient_kernel;

enum class pattern {
    top,         // every sample at full scale
    checker,     // 0 and full scale alternating across and down
    columns,     // 0 and full scale alternating across
    steps,       // steps from 0 to full scale across and down, 8 apart
    random,      // 0 or full scale at random
    random_wide, // any sample at random
};

struct rows_case {
    const char *name;
    pattern fill;
    std::size_t width;
    std::size_t count; // rows, 3 ... 18
};

const rows_case cases[] = {
    {"TopWidth530", pattern::top, 530, 18},
    {"CheckerWidth530", pattern::checker, 530, 18},
    {"CheckerWidth19", pattern::checker, 19, 18},
    {"ColumnsWidth34", pattern::columns, 34, 18},
    {"StepsWidth300", pattern::steps, 300, 18},
    {"RandomWidth3", pattern::random, 3, 18},
    {"RandomWidth4", pattern::random, 4, 5},
    {"RandomWidth17", pattern::random, 17, 18},
    {"RandomWidth18", pattern::random, 18, 18},
    {"RandomWidth40", pattern::random, 40, 3},
    {"RandomWidth49", pattern::random, 49, 10},
    {"RandomWidth257", pattern::random, 257, 17},
    {"WideWidth11", pattern::random_wide, 11, 18},
    {"WideWidth1001", pattern::random_wide, 1001, 18},
    {"WideWidth66", pattern::random_wide, 66, 4},
    {"WideWidth1300", pattern::random_wide, 1300, 18}, // five chunks, the last ending short
    {"CheckerWidth1058", pattern::checker, 1058, 17},  // four chunks, the last of 18 blocks
};

// The rows of a case, top the largest sample.
std::vector<std::vector<std::uint16_t>> rows_of(const rows_case &c, std::uint16_t top)
{
    std::vector<std::vector<std::uint16_t>> rows(c.count, std::vector<std::uint16_t>(c.width));
    std::uint32_t state = 12345;
    for (std::size_t y = 0; y < c.count; ++y) {
        for (std::size_t x = 0; x < c.width; ++x) {
            state = state * 1664525u + 1013904223u;
            bool high = true;
            switch (c.fill) {
            case pattern::top:
                break;
            case pattern::checker:
                high = (x + y) % 2 == 0;
                break;
            case pattern::columns:
                high = x % 2 == 0;
                break;
            case pattern::steps:
                high = (x / 8 + y / 8) % 2 == 0;
                break;
            case pattern::random:
                high = (state >> 31) != 0;
                break;
            case pattern::random_wide:
                break;
            }
            rows[y][x] = c.fill == pattern::random_wide
                             ? static_cast<std::uint16_t>((state >> 16) % (top + 1u))
                             : (high ? top : std::uint16_t{0});
        }
    }
    return rows;
}

struct sums {
    std::vector<unsigned char> memory;
    vornelfocus::block_row row;
    std::size_t blocks;

    explicit sums(std::size_t width)
        : memory(static_cast<std::size_t>(vornelfocus::block_row_bytes(blocks_of(width))) + 32),
          blocks(blocks_of(width))
    {
        unsigned char *at = memory.data();
        at += (32 - reinterpret_cast<std::uintptr_t>(at) % 32) % 32;
        row = vornelfocus::block_row_at(at, blocks);
        vornelfocus::clear_block_row(row, blocks);
    }
    static std::size_t blocks_of(std::size_t width)
    {
        return (width - 2 + vornelfocus::gradient_block_side - 1) /
               vornelfocus::gradient_block_side;
    }
};

void expect_same(const sums &got, const sums &expected, const std::string &what)
{
    for (std::size_t b = 0; b < expected.blocks; ++b) {
        const auto g = vornelfocus::block_totals_of(got.row, b);
        const auto e = vornelfocus::block_totals_of(expected.row, b);
        EXPECT_EQ(g.energy, e.energy) << what << ", block " << b;
        EXPECT_EQ(g.checker, e.checker) << what << ", block " << b;
        EXPECT_EQ(g.brightness, e.brightness) << what << ", block " << b;
        EXPECT_EQ(g.count, e.count) << what << ", block " << b;
        EXPECT_EQ(g.clipped, e.clipped) << what << ", block " << b;
    }
}

// The reference: the portable kernel row by row, on the 16-bit scale.
sums reference_of(const std::vector<std::vector<std::uint16_t>> &rows, std::size_t width)
{
    sums expected(width);
    for (std::size_t k = 1; k + 1 < rows.size(); ++k) {
        vornelfocus::add_row_sums(rows[k - 1].data(), rows[k].data(), rows[k + 1].data(), width,
                                  expected.row);
    }
    return expected;
}

constexpr gradient_kernel every_kernel[] = {gradient_kernel::portable, gradient_kernel::sse2,
                                            gradient_kernel::avx2, gradient_kernel::avx512,
                                            gradient_kernel::neon};

// Every kernel this processor has, pinned in turn, adds the rows (16- or
// 8-bit samples) to sums equal to the expected ones, in one go and a chunk
// at a time while asking for rows ahead (here the rows themselves).
template <typename Sample>
void expect_every_kernel_gives(
    const std::vector<std::vector<Sample>> &rows, std::size_t width, const sums &expected,
    void (*add)(const Sample *const *, std::size_t, std::size_t, const vornelfocus::block_row &),
    void (*add_ahead)(const Sample *const *, std::size_t, std::size_t,
                      const vornelfocus::block_row &, const vornelfocus::rows_ahead &))
{
    std::vector<const Sample *> pointers;
    for (const auto &r : rows) {
        pointers.push_back(r.data());
    }
    for (const gradient_kernel kernel : every_kernel) {
        if (!vornelfocus::gradient_kernel_available(kernel)) {
            continue;
        }
        vornelfocus::force_gradient_kernel(kernel);
        sums got(width);
        add(pointers.data(), pointers.size(), width, got.row);
        expect_same(got, expected, "kernel " + std::to_string(static_cast<int>(kernel)));
        sums chunked(width);
        const vornelfocus::rows_ahead ahead{reinterpret_cast<const unsigned char *>(rows[0].data()),
                                            0, width * sizeof(Sample), 1};
        add_ahead(pointers.data(), pointers.size(), width, chunked.row, ahead);
        expect_same(chunked, expected,
                    "kernel " + std::to_string(static_cast<int>(kernel)) + ", by chunks");
    }
    vornelfocus::force_gradient_kernel(gradient_kernel::automatic);
}

TEST(GradientKernelSums, WideRowsAsThePortableKernel)
{
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = rows_of(c, 65535);
        expect_every_kernel_gives<std::uint16_t>(rows, c.width, reference_of(rows, c.width),
                                                 vornelfocus::add_block_rows,
                                                 vornelfocus::add_block_rows);
    }
}

// 8-bit rows give the sums of their samples x 257.
TEST(GradientKernelSums, NarrowRowsAsThePortableKernelOnTheWideScale)
{
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto narrow = rows_of(c, 255);
        std::vector<std::vector<std::uint8_t>> bytes;
        std::vector<std::vector<std::uint16_t>> scaled;
        for (const auto &r : narrow) {
            bytes.emplace_back(r.begin(), r.end());
            scaled.emplace_back(r.size());
            for (std::size_t x = 0; x < r.size(); ++x) {
                scaled.back()[x] = static_cast<std::uint16_t>(257u * r[x]);
            }
        }
        expect_every_kernel_gives<std::uint8_t>(bytes, c.width, reference_of(scaled, c.width),
                                                vornelfocus::add_narrow_block_rows,
                                                vornelfocus::add_narrow_block_rows);
    }
}

// Whole captures of every form: the pass reads the measured samples out of
// the pixels by the chosen kernel's instructions too (green out of 48- and
// 24-bit pixels by permutes, 32 or 64 pixels a step), so every kernel's
// report is the portable one's, widths around those steps included.
TEST(GradientKernelSums, EveryFormReadAsThePortableKernelReadsIt)
{
    struct form_case {
        int bits;
        int width;
    };
    const form_case forms[] = {{48, 33},  {48, 66},   {48, 97},  {48, 300}, {24, 65}, {24, 130},
                               {24, 195}, {24, 1000}, {32, 130}, {16, 130}, {8, 195}};
    for (const auto &c : forms) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, width " + std::to_string(c.width));
        const double top = c.bits == 16 || c.bits == 48 ? 65535.0 : 255.0;
        test_support::plane p(c.width, 40);
        std::uint32_t state = 99;
        for (double &v : p.at) {
            state = state * 1664525u + 1013904223u;
            v = static_cast<double>(state >> 8) / 16777216.0 * top;
        }
        const test_support::sample_image image(p, c.bits);
        vornelfocus::force_gradient_kernel(gradient_kernel::portable);
        vornelfocus_capture_report expected{};
        expected.size = sizeof expected;
        vornelfocus_measure_report(VORNELFOCUS_MEASURE_GRADIENT, 70, image.header(), nullptr,
                                   &expected);
        for (const gradient_kernel kernel : every_kernel) {
            if (!vornelfocus::gradient_kernel_available(kernel)) {
                continue;
            }
            vornelfocus::force_gradient_kernel(kernel);
            vornelfocus_capture_report got{};
            got.size = sizeof got;
            vornelfocus_measure_report(VORNELFOCUS_MEASURE_GRADIENT, 70, image.header(), nullptr,
                                       &got);
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
                << "kernel " << static_cast<int>(kernel);
        }
        vornelfocus::force_gradient_kernel(gradient_kernel::automatic);
    }
}

} // namespace

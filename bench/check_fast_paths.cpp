// The fast paths against the straight transcription: every green-sum kernel
// this build and processor can run must give cal_fpal's integers to the
// last bit, at the edges where a vector kernel can go wrong (vector and
// block boundaries, the tail columns, the rows left over from a step of
// four, pixels at an odd offset, samples at both ends of their range).
#include "measures/green_sums.h"
#include "inputs.h"
#include "transcription.h"

#include "vornelfocus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vornelfocus::green_sum_kernel;

struct kernel_pin {
    explicit kernel_pin(green_sum_kernel k) { vornelfocus::force_green_sum_kernel(k); }
    ~kernel_pin() { vornelfocus::force_green_sum_kernel(green_sum_kernel::automatic); }
};

const char *kernel_name(green_sum_kernel k)
{
    switch (k) {
    case green_sum_kernel::portable:
        return "portable";
    case green_sum_kernel::sse2:
        return "sse2";
    case green_sum_kernel::avx2:
        return "avx2";
    default:
        return "automatic";
    }
}

std::vector<green_sum_kernel> available_kernels()
{
    std::vector<green_sum_kernel> kernels;
    for (green_sum_kernel k : {green_sum_kernel::automatic, green_sum_kernel::portable,
                               green_sum_kernel::sse2, green_sum_kernel::avx2}) {
        if (k == green_sum_kernel::automatic || vornelfocus::green_sum_kernel_available(k)) {
            kernels.push_back(k);
        }
    }
    return kernels;
}

int library_focus_value(int span_level, const std::vector<unsigned char> &image)
{
    return cal_fpal(span_level, reinterpret_cast<const vornelfocus_image_header *>(image.data()));
}

void expect_all_kernels_agree(const std::vector<unsigned char> &image, const std::string &what)
{
    for (int span_level : {70, 71}) {
        const int expected = transcription::cal_fpal(span_level, image.data());
        for (green_sum_kernel k : available_kernels()) {
            kernel_pin pin(k);
            EXPECT_EQ(library_focus_value(span_level, image), expected)
                << what << ", span_level " << span_level << ", kernel " << kernel_name(k);
        }
    }
}

TEST(FastPaths, KernelsMatchTheTranscriptionOverShapes)
{
    // Widths around the 8- and 16-pixel vectors and the 1,024- and
    // 2,048-pixel blocks; heights around the four-row step and the
    // 100-row cut; pixels at even and odd offsets.
    const int widths[] = {256, 263, 271, 1023, 1025, 2047, 2048, 2049, 2063, 4111, 5504};
    const int heights[] = {-3, 0, 1, 3, 4, 7, 99, 100, 101};
    const std::uint32_t offsets[] = {40, 41};
    std::uint64_t seed = 1;
    for (int width : widths) {
        for (int height : heights) {
            for (std::uint32_t offset : offsets) {
                const auto image = bench::make_image(width, height, offset, seed++);
                expect_all_kernels_agree(image, "width " + std::to_string(width) + ", height " +
                                                    std::to_string(height) + ", offset " +
                                                    std::to_string(offset));
            }
        }
    }
}

// Samples at 0 and 65,535 test the signed offset the vector kernels apply
// and take back; full-range noise in every channel tests that only greens
// are picked.
TEST(FastPaths, KernelsMatchAtTheEndsOfTheSampleRange)
{
    struct pattern {
        const char *name;
        std::uint16_t (*sample)(int x, int y, int channel, bench::texture &noise);
    };
    const pattern patterns[] = {
        {"greens alternate 65535 and 0",
         [](int x, int, int channel, bench::texture &) -> std::uint16_t {
             return channel == 1 ? (x % 2 == 0 ? 65535 : 0) : 12345;
         }},
        {"every sample 65535",
         [](int, int, int, bench::texture &) -> std::uint16_t { return 65535; }},
        {"full-range noise",
         [](int, int, int, bench::texture &noise) -> std::uint16_t { return noise.next(); }},
    };
    for (const pattern &p : patterns) {
        for (int width : {256, 2057}) {
            for (std::uint32_t offset : {40u, 43u}) {
                const int height = 101;
                auto image = bench::make_image(width, height, offset, 5);
                bench::texture noise(9);
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        for (int c = 0; c < 3; ++c) {
                            const std::uint16_t v = p.sample(x, y, c, noise);
                            std::memcpy(
                                &image[offset + 6 * (static_cast<std::size_t>(y) * width + x) +
                                       2 * c],
                                &v, 2);
                        }
                    }
                }
                expect_all_kernels_agree(image, std::string(p.name) + ", width " +
                                                    std::to_string(width) + ", offset " +
                                                    std::to_string(offset));
            }
        }
    }
}

} // namespace

// Heap requests of hostile sizes. On a 32-bit target, cal_fpal's working
// buffer of biWidth 4-byte entries cannot be had from a width of 2^30 or
// more: the request must fail (-1), not wrap around to a small block that
// the column sums then overrun. On a 64-bit target the same request may be
// granted, and then nothing of it that no row fills may be touched. An
// image of no rows holds no pixels, so the 40-byte header is all that the
// caller has to provide.
#include "support/images.h"

#include "platform/platform.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(RequestSizes, FocusValueBufferBeyondTheAddressSpaceIsRefused)
{
    if (sizeof(std::size_t) > 4) {
        GTEST_SKIP() << "every such width is a request this target can make";
    }
    for (int width : {1 << 30, (1 << 30) + 1, INT_MAX}) {
        const test_support::image48 image(width, 0);
        const long long live = vornelfocus::heap_live_blocks();
        EXPECT_EQ(cal_fpal(70, image.header()), VORNELFOCUS_NO_MEMORY) << width;
        EXPECT_EQ(vornelfocus::heap_live_blocks(), live) << width;
    }
}

// The buffer is still asked for (one request, -1 when refused), but with no
// row to read none of it is written, however wide the header says the
// image is: the heap lends a block of the test's own, whatever the size
// asked, and the test sees every byte of it unchanged. Before, the compared
// columns' entries were zeroed, 6.7 GB of them for a width of 2^31 - 1.
TEST(RequestSizes, FocusValueOfNoRowsTouchesNoneOfItsBuffer)
{
    constexpr unsigned char untouched = 0xA5;
    for (int height : {0, -3}) {
        for (int width : {256, 5000, INT_MAX}) {
            const test_support::image48 image(width, height);
            std::vector<unsigned char> block(4 * 5000, untouched);
            const bool can_be_had = sizeof(std::size_t) > 4 || width < (1 << 30);
            const long long live = vornelfocus::heap_live_blocks();
            const long long requests = vornelfocus::heap_request_count();
            vornelfocus::heap_lend_block(block.data());
            EXPECT_EQ(cal_fpal(70, image.header()), can_be_had ? 0 : VORNELFOCUS_NO_MEMORY)
                << width << " x " << height;
            vornelfocus::heap_lend_block(nullptr);
            EXPECT_EQ(vornelfocus::heap_request_count(), requests + 1) << width;
            EXPECT_EQ(vornelfocus::heap_live_blocks(), live) << width;
            EXPECT_EQ(std::count(block.begin(), block.end(), untouched),
                      static_cast<std::ptrdiff_t>(block.size()))
                << width << " x " << height;
        }
    }
}

} // namespace

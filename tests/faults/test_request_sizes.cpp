// Heap requests whose size does not fit the target's address space. On a
// 32-bit target, cal_fpal's working buffer of biWidth 4-byte entries
// cannot be had from a width of 2^30 or more: the request must fail (-1),
// not wrap around to a small block that the column sums then overrun. An
// image of no rows holds no pixels, so the 40-byte header is all that the
// caller has to provide.
#include "support/images.h"

#include "platform.h"

#include <climits>
#include <cstddef>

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
        EXPECT_EQ(cal_fpal(70, image.header()), -1) << width;
        EXPECT_EQ(vornelfocus::heap_live_blocks(), live) << width;
    }
}

} // namespace

// cal_fpal: the focus value of one capture.
#include "support/focus_value_cases.h"
#include "support/images.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

using test_support::alternate;
using test_support::image48;
using test_support::make_image;
using test_support::value_case;

class FocusValue : public ::testing::TestWithParam<value_case> {};

TEST_P(FocusValue, Matches)
{
    const value_case &c = GetParam();
    const image48 image = make_image(c.width, c.height, c.green);
    EXPECT_EQ(cal_fpal(c.span_level, image.header()), c.expected);
}

// googletest accepts only letters, digits and underscores in these names and refuses duplicates,
// so each case's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Images, FocusValue, ::testing::ValuesIn(test_support::focus_value_cases()),
                         [](const auto &tc) { return tc.param.name; });

// The margins: a step just outside the compared columns is not seen, one
// just inside is.
TEST(FocusValueSpan, FirstDifferenceReachesOneColumnIntoTheMargin)
{
    struct edge {
        int span_level;
        int step_at; // first column of the bright part
        bool seen;
    };
    // W = 256: m = 25 (columns 24..230 compared) or m = 85 (84..170).
    for (const edge &e :
         {edge{0, 24, false}, edge{0, 25, true}, edge{0, 230, true}, edge{0, 231, false},
          edge{71, 84, false}, edge{71, 85, true}, edge{71, 170, true}, edge{71, 171, false}}) {
        // Each image has a single step, so the value is above 0 only when columns step_at - 1 and
        // step_at are both compared. With m = 25, a step at 24 pairs it with column 23, outside
        // the range, while a step at 25 pairs columns 24 and 25.
        const image48 image = make_image(256, 4, [&](int x, int) {
            return static_cast<std::uint16_t>(x >= e.step_at ? 60000 : 0);
        });
        EXPECT_EQ(cal_fpal(e.span_level, image.header()) > 0, e.seen)
            << e.span_level << " " << e.step_at;
    }
}

TEST(FocusValueRows, RowsAfterTheHundredthNeverMatter)
{
    const auto sharp = [](int x, int y) {
        return static_cast<std::uint16_t>((x * 37 + y * 11) % 5000);
    };
    const image48 cut = make_image(600, 100, sharp);
    // The rows from 100 on follow a different pattern, so reading even one of them would be
    // expected to shift the value away from that of cut.
    const image48 tall = make_image(600, 1000, [&](int x, int y) {
        return y < 100 ? sharp(x, y) : static_cast<std::uint16_t>((x * 7919 + y * 104729) & 0xFFFF);
    });
    // Without this, two values of 0 would satisfy the comparisons below and prove nothing.
    ASSERT_GT(cal_fpal(0, cut.header()), 0);
    EXPECT_EQ(cal_fpal(0, tall.header()), cal_fpal(0, cut.header()));
    EXPECT_EQ(cal_fpal(90, tall.header()), cal_fpal(90, cut.header()));
}

TEST(FocusValueRows, NegativeHeightReadsNoRow)
{
    image48 image(256, 1);
    image.fill_green(1);
    // A copy of the 40 header bytes and one row of 256 pixels at 6 bytes each, so the height can
    // be overwritten in place.
    std::vector<unsigned char> bytes(image.data(), image.data() + 40 + 6 * 256);
    const std::int32_t height = -5;
    std::memcpy(&bytes[8], &height, 4);
    EXPECT_EQ(cal_fpal(0, reinterpret_cast<const vornelfocus_image_header *>(bytes.data())), 0);
}

// The pixels start biSize bytes after the header, at any alignment.
TEST(FocusValueLayout, PixelsStartAtBiSize)
{
    const auto green = [](int x, int) { return alternate(x, 0, 1000); };
    // 41 and 1001 put the 16-bit samples at an odd distance from the header.
    for (std::size_t offset : {40u, 41u, 44u, 124u, 1001u}) {
        const image48 image = make_image(256, 2, green, offset);
        EXPECT_EQ(cal_fpal(0, image.header()), 10000) << offset;
    }
}

// An image of 9,000 columns whose column means swing by 655,350 from one
// column to the next totals more than 32 bits can hold.
TEST(FocusValueLayout, WideExtremeImageDoesNotWrap)
{
    // 6,554 differences of 655,350 add up to 4,295,163,900, already past 2^32.
    const image48 image = make_image(9000, 1, [](int x, int) { return alternate(x, 65535, 0); });
    EXPECT_EQ(cal_fpal(0, image.header()), 655350);
}

TEST(FocusValueFailures, HeapAndBadArguments)
{
    const image48 wide = make_image(256, 2, [](int x, int) { return alternate(x, 0, 1000); });
    const image48 narrow = make_image(10, 2, [](int, int) { return std::uint16_t{0}; });
    // Taken before the first call and compared at the end, so a buffer left behind on a failing
    // path shows up too.
    const long long live = vornelfocus::heap_live_blocks();

    // The buffer is asked for before the width is looked at.
    vornelfocus::heap_fail_request(0);
    EXPECT_EQ(cal_fpal(0, wide.header()), VORNELFOCUS_NO_MEMORY);
    vornelfocus::heap_fail_request(0);
    EXPECT_EQ(cal_fpal(0, narrow.header()), VORNELFOCUS_NO_MEMORY);
    EXPECT_EQ(cal_fpal(0, wide.header()), 10000);
    EXPECT_EQ(cal_fpal(0, narrow.header()), VORNELFOCUS_TOO_SMALL);

    // Only a header, with no pixels behind it, so these calls must return before reading any.
    image48 negative(0, 0);
    std::vector<unsigned char> bytes(negative.data(), negative.data() + 40);
    // -1073741824 times 4 is -2^32, and INT32_MIN times 2 is the same; a size worked out in 32
    // bits would wrap to 0 and look like a request that can be met.
    for (std::int32_t width : {-1, -256, -1073741824, INT32_MIN}) {
        std::memcpy(&bytes[4], &width, 4);
        EXPECT_EQ(cal_fpal(0, reinterpret_cast<const vornelfocus_image_header *>(bytes.data())),
                  VORNELFOCUS_NO_MEMORY)
            << width;
    }
    EXPECT_EQ(cal_fpal(0, nullptr), VORNELFOCUS_TOO_SMALL);
    EXPECT_EQ(vornelfocus::heap_live_blocks(), live);
    vornelfocus::heap_fail_request(-1);
}

} // namespace

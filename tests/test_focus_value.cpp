// cal_fpal: the focus value of one capture.
#include "support/images.h"

#include "platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

using test_support::image48;

// An image whose green sample at (x, y) is green(x, y); red and blue hold
// noise that must never matter.
image48 make_image(int width, int height, const std::function<std::uint16_t(int, int)> &green,
                   std::size_t pixel_offset = 40)
{
    image48 image(width, height, pixel_offset);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            image.set(x, y, 0, static_cast<std::uint16_t>(noise >> 16));
            image.set(x, y, 2, static_cast<std::uint16_t>(noise >> 8));
            image.set_green(x, y, green(x, y));
        }
    }
    return image;
}

std::uint16_t alternate(int x, std::uint16_t even, std::uint16_t odd)
{
    return x % 2 == 0 ? even : odd;
}

struct value_case {
    std::string name;
    int width;
    int height;
    std::function<std::uint16_t(int, int)> green;
    int span_level;
    int expected;
};

void PrintTo(const value_case &c, std::ostream *os)
{
    *os << c.name;
}

class FocusValue : public ::testing::TestWithParam<value_case> {};

TEST_P(FocusValue, Matches)
{
    const value_case &c = GetParam();
    const image48 image = make_image(c.width, c.height, c.green);
    EXPECT_EQ(cal_fpal(c.span_level, image.header()), c.expected);
}

const auto alternating_0_1000 = [](int x, int) { return alternate(x, 0, 1000); };

INSTANTIATE_TEST_SUITE_P(
    Images, FocusValue,
    ::testing::Values(
        value_case{"Alternating0And1000", 256, 2, alternating_0_1000, 0, 10000},
        value_case{"Alternating0And1000MiddleThird", 256, 2, alternating_0_1000, 71, 10000},
        // A sum of 1 over 3 rows is 3.33 tenths, truncated to 3.
        value_case{"OneSampleInThreeRows", 256, 3,
                   [](int x, int y) { return alternate(x, y == 0 ? 1 : 0, 0); }, 0, 3},
        // 1470 times the reciprocal of 49 lands just below 30.
        value_case{"ReciprocalNotDivision", 256, 49, [](int x, int) { return alternate(x, 3, 0); },
                   0, 29},
        value_case{"LargestValue", 256, 100, [](int x, int) { return alternate(x, 65535, 0); }, 0,
                   655350},
        value_case{"FlatGreen", 1000, 10, [](int, int) { return std::uint16_t{4321}; }, 0, 0},
        value_case{"ZeroHeight", 256, 0, alternating_0_1000, 0, 0},
        value_case{"Width255", 255, 10, alternating_0_1000, 0, VORNELFOCUS_TOO_SMALL},
        value_case{"Width0", 0, 10, alternating_0_1000, 0, VORNELFOCUS_TOO_SMALL},
        // Only the columns from the margin on count: a ramp of step 7 inside
        // the middle third, flat outside it.
        value_case{
            "MarginFourFifths", 1000, 5,
            [](int x, int) { return static_cast<std::uint16_t>(x >= 99 && x <= 899 ? 7 * x : 0); },
            70, 70},
        value_case{
            "MarginThirdAtSpan71", 1000, 5,
            [](int x, int) { return static_cast<std::uint16_t>(x >= 332 && x <= 666 ? 7 * x : 0); },
            71, 70},
        // One bright column inside the four fifths but outside the middle
        // third: seen at span level 70 (two differences of 600,000 over 800),
        // not with the margin of the middle third.
        value_case{"SpanLevel70IsFourFifths", 1000, 5,
                   [](int x, int) { return static_cast<std::uint16_t>(x == 200 ? 60000 : 0); }, 70,
                   1500},
        value_case{"SpanLevel71IsMiddleThird", 1000, 5,
                   [](int x, int) { return static_cast<std::uint16_t>(x == 200 ? 60000 : 0); }, 71,
                   0},
        value_case{
            "NegativeSpanIsFourFifths", 1000, 5,
            [](int x, int) { return static_cast<std::uint16_t>(x >= 99 && x <= 899 ? 7 * x : 0); },
            -5, 70}),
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
    const image48 tall = make_image(600, 1000, [&](int x, int y) {
        return y < 100 ? sharp(x, y) : static_cast<std::uint16_t>((x * 7919 + y * 104729) & 0xFFFF);
    });
    ASSERT_GT(cal_fpal(0, cut.header()), 0);
    EXPECT_EQ(cal_fpal(0, tall.header()), cal_fpal(0, cut.header()));
    EXPECT_EQ(cal_fpal(90, tall.header()), cal_fpal(90, cut.header()));
}

TEST(FocusValueRows, NegativeHeightReadsNoRow)
{
    image48 image(256, 1);
    image.fill_green(1);
    std::vector<unsigned char> bytes(image.data(), image.data() + 40 + 6 * 256);
    const std::int32_t height = -5;
    std::memcpy(&bytes[8], &height, 4);
    EXPECT_EQ(cal_fpal(0, reinterpret_cast<const vornelfocus_image_header *>(bytes.data())), 0);
}

// The pixels start biSize bytes after the header, at any alignment.
TEST(FocusValueLayout, PixelsStartAtBiSize)
{
    const auto green = [](int x, int) { return alternate(x, 0, 1000); };
    for (std::size_t offset : {40u, 41u, 44u, 124u, 1001u}) {
        const image48 image = make_image(256, 2, green, offset);
        EXPECT_EQ(cal_fpal(0, image.header()), 10000) << offset;
    }
}

// An image of 9,000 columns whose column means swing by 655,350 from one
// column to the next totals more than 32 bits can hold.
TEST(FocusValueLayout, WideExtremeImageDoesNotWrap)
{
    const image48 image = make_image(9000, 1, [](int x, int) { return alternate(x, 65535, 0); });
    EXPECT_EQ(cal_fpal(0, image.header()), 655350);
}

TEST(FocusValueFailures, HeapAndBadArguments)
{
    const image48 wide = make_image(256, 2, [](int x, int) { return alternate(x, 0, 1000); });
    const image48 narrow = make_image(10, 2, [](int, int) { return std::uint16_t{0}; });
    const long long live = vornelfocus::heap_live_blocks();

    // The buffer is asked for before the width is looked at.
    vornelfocus::heap_fail_request(0);
    EXPECT_EQ(cal_fpal(0, wide.header()), VORNELFOCUS_NO_MEMORY);
    vornelfocus::heap_fail_request(0);
    EXPECT_EQ(cal_fpal(0, narrow.header()), VORNELFOCUS_NO_MEMORY);
    EXPECT_EQ(cal_fpal(0, wide.header()), 10000);
    EXPECT_EQ(cal_fpal(0, narrow.header()), VORNELFOCUS_TOO_SMALL);

    image48 negative(0, 0);
    std::vector<unsigned char> bytes(negative.data(), negative.data() + 40);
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

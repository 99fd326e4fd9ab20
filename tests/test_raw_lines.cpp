// Resampling raw lines into the scan image.
#include "support/images.h"
#include "support/scan_fixture.h"

#include "scan/scan_rows.h"

#include <string>
#include <vector>

namespace {

using test_support::raw_lines;
using test_support::scan_sample;
using vornelfocus::read_raw_lines;

std::vector<unsigned char> new_scan_buffer()
{
    // 0xEE marks bytes a call leaves alone: an unwritten header would give a nonsense height
    // instead of a believable 0, and stray writes past the image show up.
    return std::vector<unsigned char>(vornelfocus::scan_image_bytes, 0xEE);
}

int rows_of(const std::vector<unsigned char> &scan)
{
    return test_support::header_height(scan.data());
}

// Expected values follow floor(i * (width - 1) / 256). For width 5504, pixel 3 gives 3 * 5503 /
// 256 = 64.48, so 64, and pixel 255 gives 5481.
struct map_case {
    int width;
    std::vector<int> expected; // source pixel of output pixels 0, 1, 2, ...
    int last;                  // source pixel of output pixel 255
};

void PrintTo(const map_case &c, std::ostream *os)
{
    *os << c.width;
}

class ColumnMap : public ::testing::TestWithParam<map_case> {};

TEST_P(ColumnMap, ChoosesSourcePixels)
{
    const map_case &c = GetParam();
    // Both pixel strides must pick the same source pixels; a wrong stride would drift further off
    // with each pixel.
    for (int samples : {3, 4}) {
        auto scan = new_scan_buffer();
        raw_lines lines(c.width, 1, samples);
        read_raw_lines(scan.data(), 1, lines.data.data(), samples, c.width, 1);
        ASSERT_EQ(rows_of(scan), 1);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const int source = c.expected[i];
            EXPECT_EQ(scan_sample(scan.data(), static_cast<int>(i), 0, 0), source) << "pixel " << i;
            // Sample 2 is expected to be one more than sample 0, so swapped or shifted channels
            // fail even when the right pixel was chosen.
            EXPECT_EQ(scan_sample(scan.data(), static_cast<int>(i), 0, 2), source + 1);
        }
        EXPECT_EQ(scan_sample(scan.data(), 255, 0, 0), c.last);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Widths, ColumnMap,
    ::testing::Values(map_case{1, {0, 0, 0, 0}, 0},
                      map_case{2, {0, 0, 0, 0}, 0},           // pixel 1 is never used
                      map_case{256, {0, 0, 1, 2, 3, 4}, 254}, // floor(255 i / 256)
                      map_case{257, {0, 1, 2, 3, 4, 5}, 255}, // pixel 256 is never used
                      map_case{512, {0, 1, 3, 5, 7, 9}, 509},
                      map_case{5504, {0, 21, 42, 64, 85}, 5481},
                      map_case{20000, {0, 78, 156, 234}, 19920}), // wider than any fixed line
    [](const auto &tc) { return std::string("Width").append(std::to_string(tc.param.width)); });

// Checks all 256 output pixels against the formula, where the table above checks only the first
// few and the last. Widths below 256 repeat source pixels: width 3 gives 0 up to pixel 127 and 1
// from pixel 128 on.
TEST(RawLines, WholeRowEqualsFloorOfIndexTimesWidthMinusOne)
{
    for (int width : {3, 100, 255, 1000, 5503}) {
        auto scan = new_scan_buffer();
        raw_lines lines(width, 1, 3);
        read_raw_lines(scan.data(), 1, lines.data.data(), 3, width, 1);
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(scan_sample(scan.data(), i, 0, 0), (i * (width - 1)) / 256)
                << width << " " << i;
        }
    }
}

TEST(RawLines, SamplesPerPixelOtherThanFourMeansThree)
{
    for (int samples : {3, 0, 5, -1, 2}) {
        auto scan = new_scan_buffer();
        raw_lines lines(512, 2, 3);
        read_raw_lines(scan.data(), 1, lines.data.data(), samples, 512, 2);
        // Output pixel 2 comes from 2 * 511 / 256 = 3.99, so source pixel 3.
        EXPECT_EQ(scan_sample(scan.data(), 2, 1, 0), 3) << samples;
        EXPECT_EQ(scan_sample(scan.data(), 2, 1, 1), 1) << samples; // green holds the line
    }
}

TEST(RawLines, OpeningCallWithoutLinesStartsHeader)
{
    for (int count : {0, -3}) {
        auto scan = new_scan_buffer();
        raw_lines lines(10, 1, 3);
        // Lines and width are usable here, so the count alone is what keeps rows from being
        // stored.
        read_raw_lines(scan.data(), 1, lines.data.data(), 3, 10, count);
        EXPECT_EQ(test_support::header_width(scan.data()), 256);
        EXPECT_EQ(rows_of(scan), 0);
        EXPECT_EQ(test_support::header_bit_count(scan.data()), 48);
    }
}

TEST(RawLines, LaterCallsAppendAfterStoredRows)
{
    auto scan = new_scan_buffer();
    raw_lines first(300, 5, 3);
    raw_lines second(300, 3, 4);
    read_raw_lines(scan.data(), 1, first.data.data(), 3, 300, 5);
    // The 0 continues the scan, so these three lines become rows 5 to 7. The sample count may
    // change between calls, since it describes only the lines handed in.
    read_raw_lines(scan.data(), 0, second.data.data(), 4, 300, 3);
    ASSERT_EQ(rows_of(scan), 8);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(scan_sample(scan.data(), 10, row, 1), row < 5 ? row : row - 5);
    }
}

// Rows beyond 768 are dropped without being read: the dropped lines here lie
// past the end of the buffer handed in.
TEST(RawLines, CapAt768DropsLinesUnread)
{
    auto scan = new_scan_buffer();
    std::vector<unsigned short> filler(300 * 3 * 700);
    read_raw_lines(scan.data(), 1, filler.data(), 3, 300, 700);
    ASSERT_EQ(rows_of(scan), 700);

    // 768 - 700 leaves room for 68 rows. The call claims 100 lines but the buffer holds just those
    // 68, so reading any dropped line would run off its end.
    raw_lines only68(300, 68, 3);
    read_raw_lines(scan.data(), 0, only68.data.data(), 3, 300, 100);
    EXPECT_EQ(rows_of(scan), 768);
    EXPECT_EQ(scan_sample(scan.data(), 0, 767, 1), 67);

    // With the image full, neither null lines nor real ones may change the row count.
    read_raw_lines(scan.data(), 0, nullptr, 3, 300, 100);
    read_raw_lines(scan.data(), 0, only68.data.data(), 3, 300, 100);
    EXPECT_EQ(rows_of(scan), 768);
    // Nothing was written past row 767.
    EXPECT_EQ(scan[40 + 1536 * 768], 0xEE);
}

TEST(RawLines, UnusableWidthOrNullLinesStoreNothing)
{
    // The row count must read 0 rather than the 0xEE filler, so the header is still started when
    // the width rules out every line.
    for (int width : {0, -1, -300}) {
        auto scan = new_scan_buffer();
        raw_lines lines(4, 4, 3);
        read_raw_lines(scan.data(), 1, lines.data.data(), 3, width, 4);
        EXPECT_EQ(rows_of(scan), 0) << width;
    }
    auto scan = new_scan_buffer();
    read_raw_lines(scan.data(), 1, nullptr, 3, 300, 4);
    EXPECT_EQ(rows_of(scan), 0);
    EXPECT_EQ(test_support::header_width(scan.data()), 256);
}

} // namespace

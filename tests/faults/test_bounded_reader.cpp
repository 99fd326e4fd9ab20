// The bounded TIFF reader's limits that a fuzzer found or a review showed:
// the bytes it checks are exactly the ones it will read.
#include "support/images.h"
#include "support/messages.h"
#include "support/scan_fixture.h"
#include "support/tiff_builder.h"

#include "scan/scan_rows.h"
#include "tiff/tiff_read.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

using namespace test_support;

std::vector<unsigned char> scan_with_rows(int rows)
{
    std::vector<unsigned char> scan(vornelfocus::scan_image_bytes, 0);
    std::vector<unsigned short> lines(300 * 3 * static_cast<std::size_t>(rows > 0 ? rows : 1), 7);
    vornelfocus::read_raw_lines(scan.data(), 1, lines.data(), 3, 300, rows);
    return scan;
}

std::string read_sized(std::vector<unsigned char> &scan, int new_scan,
                       const std::vector<unsigned char> &file, std::size_t size)
{
    return messages_of(
        [&] { vornelfocus::read_tiff_sized(scan.data(), new_scan, file.data(), size); });
}

// A count this negative used to be doubled in 32-bit signed arithmetic
// (undefined behaviour, caught by the sanitizers). A count of 2 or less
// keeps the values in the value field: the file is accepted.
TEST(BoundedReader, NegativeBitsPerSampleCountStaysInTheValueField)
{
    for (std::int32_t count : {INT_MIN, INT_MIN / 2 - 1, -1}) {
        const auto file =
            rgb48_tiff(8, 4, position_pattern).entry(tag_bits, tiff_short, count, 16).build();
        auto bounded = scan_with_rows(0);
        EXPECT_EQ(read_sized(bounded, 1, file, file.size()), "") << count;
        EXPECT_EQ(header_height(bounded.data()), 4) << count;

        auto unbounded = scan_with_rows(0);
        EXPECT_EQ(messages_of([&] { vornelfocus::read_tiff(unbounded.data(), 1, file.data()); }),
                  "")
            << count;
        EXPECT_TRUE(bounded == unbounded) << count;
    }
}

// A file of 100 rows (with pixels for 70) whose pixel data starts rows_held
// rows before the end of the file, plus extra bytes.
std::vector<unsigned char> rows_at_the_end(int rows_held, int extra)
{
    const int width = 40;
    const std::size_t row_bytes = 6 * width;
    auto build = [](std::uint32_t strip_offset) {
        return tiff_builder()
            .pixels(rgb48_pixels(width, 70, position_pattern))
            .entry(tag_width, tiff_long, 1, width)
            .entry(tag_length, tiff_long, 1, 100)
            .entry(tag_strip_offsets, tiff_long, 1, strip_offset)
            .build();
    };
    const std::size_t size = build(0).size();
    const auto offset =
        static_cast<std::uint32_t>(size - row_bytes * static_cast<std::size_t>(rows_held) + extra);
    return build(offset);
}

// Only the rows that the scan still has room for must lie inside the file.
TEST(BoundedReader, ChecksTheRowsItWillStore)
{
    struct row_case {
        const char *name;
        int stored_before;
        std::vector<unsigned char> file;
        bool accepted;
        int stored_after;
    };
    const std::vector<row_case> cases = {
        {"RoomFor68AndFileHolds68", 700, rows_at_the_end(68, 0), true, 768},
        {"RoomFor68AndFileHolds68LessAByte", 700, rows_at_the_end(68, 1), false, 700},
        {"RoomFor69AndFileHolds68", 699, rows_at_the_end(68, 0), false, 699},
        {"ScanFullReadsNoPixel", 768, rows_at_the_end(0, 0x7FFFFFF), true, 768},
    };
    for (const row_case &c : cases) {
        auto scan = scan_with_rows(c.stored_before);
        const auto before = scan;
        const std::string message = read_sized(scan, 0, c.file, c.file.size());
        EXPECT_EQ(message, c.accepted ? "" : "TIFF data lies outside the file.\n") << c.name;
        EXPECT_EQ(header_height(scan.data()), c.stored_after) << c.name;
        if (!c.accepted) {
            EXPECT_TRUE(scan == before) << c.name;
        }
    }
}

// With the scan full, a file whose StripOffsets lies near 2^32 reads no row
// through either entry point, and neither forms a pointer that far past the
// file (on a 32-bit target it wraps, which the sanitizers report).
class BoundedScan : public ScanTest {};

TEST_F(BoundedScan, FullScanFormsNoPointerPastTheFile)
{
    const auto base = [](std::size_t padding) {
        return tiff_builder()
            .pixels(std::vector<unsigned char>(padding, 0))
            .entry(tag_width, tiff_long, 1, 256)
            .entry(tag_length, tiff_long, 1, 100)
            .entry(tag_strip_offsets, tiff_long, 1, 0xFFFFFF00)
            .build();
    };
    const auto file = base(180 - base(0).size());
    ASSERT_EQ(file.size(), 180u);
    const raw_lines lines(256, 768, 3);
    ASSERT_EQ(f_set_pos(0, lines.data.data(), 3, 256, 768), VORNELFOCUS_SCAN_OPEN);
    // The 768 stored rows stay as they were.
    const std::vector<unsigned char> full = open_scan_image();
    ASSERT_EQ(full.size(),
              vornelfocus::header_size + vornelfocus::scan_row_bytes * vornelfocus::scan_max_rows);
    message_capture messages;
    EXPECT_EQ(f_set_pos_tiff_sized(0, file.data(), 180), VORNELFOCUS_SCAN_OPEN);
    EXPECT_EQ(f_set_pos_tiff(0, file.data()), VORNELFOCUS_SCAN_OPEN);
    EXPECT_EQ(messages.take(), "");
    EXPECT_EQ(stored_rows(), vornelfocus::scan_max_rows);
    EXPECT_EQ(open_scan_image(), full);
}

// A new scan (flag 1) has room for 768 rows whatever the header said
// before, so all of them are checked.
TEST(BoundedReader, NewScanChecksEveryRowItWillStore)
{
    auto scan = scan_with_rows(768);
    EXPECT_EQ(read_sized(scan, 1, rows_at_the_end(68, 0), rows_at_the_end(68, 0).size()),
              "TIFF data lies outside the file.\n");
    EXPECT_EQ(header_height(scan.data()), 768);
}

} // namespace

// A long run of whole scans that mix raw lines, TIFF files through both
// entry points, refused files and single-capture measures: every scan
// answers the same, asks the heap for the same blocks, and leaves nothing
// behind, so memory use stays flat however long a host runs.
#include "support/images.h"
#include "support/messages.h"
#include "support/scan_fixture.h"
#include "support/tiff_builder.h"

#include "platform/platform.h"

#include <vector>

namespace {

using namespace test_support;

TEST_F(ScanTest, ManyWholeScansKeepMemoryFlat)
{
    constexpr int scans = 400;
    raw_lines lines(300, 120, 4);
    const auto file = rgb48_tiff(400, 150, position_pattern).build();
    const auto size = static_cast<unsigned int>(file.size());
    const auto refused = rgb48_tiff(8, 8, position_pattern).entry_short(tag_planar, 2).build();
    image48 capture(512, 120);
    for (int x = 0; x < capture.width(); x += 2) {
        capture.set_green(x, 0, 4000);
    }

    const long long live_at_start = vornelfocus::heap_live_blocks();
    int first_position = 0;
    long long first_requests = 0;
    const std::string per_scan = "Image planes are not single.\nTIFF data lies outside the file.\n";
    message_capture messages;
    for (int scan = 0; scan < scans; ++scan) {
        const long long requests_before = vornelfocus::heap_request_count();
        int result = f_set_pos(0, lines.data.data(), 4, lines.width, 120);
        result |= f_set_pos_tiff(0, file.data());
        result |= f_set_pos_tiff(2, refused.data());
        result |= f_set_pos_tiff_sized(-1, file.data(), size);
        result |= f_set_pos_tiff_sized(0, file.data(), size - 5); // refused: the last entry is cut
        ASSERT_EQ(result, VORNELFOCUS_SCAN_OPEN) << "scan " << scan;
        ASSERT_EQ(vornelfocus::heap_live_blocks(), live_at_start + 1) << "scan " << scan;
        const int value = cal_fpal(70, capture.header());
        const int position = f_set_pos(1, lines.data.data(), 3, lines.width, 40);
        const long long requests = vornelfocus::heap_request_count() - requests_before;
        ASSERT_EQ(vornelfocus::heap_live_blocks(), live_at_start) << "scan " << scan;
        ASSERT_EQ(value, 400) << "scan "
                              << scan; // green 4000 in every other column of row 0 of 100
        if (scan == 0) {
            first_position = position;
            first_requests = requests;
            ASSERT_GE(position, 0);
        }
        ASSERT_EQ(position, first_position) << "scan " << scan;
        ASSERT_EQ(requests, first_requests) << "scan " << scan;
        ASSERT_EQ(messages.take(), per_scan) << "scan " << scan;
    }
    EXPECT_EQ(first_requests, 6); // the scan image, four records and the focus value's buffer
}

} // namespace

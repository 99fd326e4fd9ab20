// The position scan's protocol: opening, appending, finishing, and the
// heap refusing the scan image.
#include "support/images.h"
#include "support/scan_fixture.h"

#include "scan/scan_record.h"

#include <string>
#include <vector>

namespace {

using test_support::scan_is_open;
using test_support::ScanTest;

// Band 39's start line, which all-dark scans choose.
constexpr int dark_192 = 94;
constexpr int dark_768 = 377;
// The answer of a call that leaves its scan open, in place of a line number.
constexpr int still_open = VORNELFOCUS_SCAN_OPEN;

// One f_set_pos call: its finish flag, its line count and the answer it must give.
struct call {
    int finish;
    int lines;
    int expected;
};

// Calls run in order against the same scan state, so a case can cover several scans. rows_after is
// ignored when open_after is 0.
struct protocol_case {
    std::string name;
    std::vector<call> calls;
    int open_after;
    int rows_after; // stored rows when the scan is left open
};

void PrintTo(const protocol_case &c, std::ostream *os)
{
    *os << c.name;
}

// ScanTest already brings the test base class, so the parameter comes from WithParamInterface;
// TestWithParam would add a second one.
class ScanProtocol : public ScanTest, public ::testing::WithParamInterface<protocol_case> {};

TEST_P(ScanProtocol, ResultsAndState)
{
    const protocol_case &c = GetParam();
    const int width = 300;
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
        const call &k = c.calls[i];
        // Zero-filled, so every line is dark. Counts of zero or less still get one line, which
        // keeps the pointer valid and stops a negative count from turning into a huge size.
        std::vector<unsigned short> dark(static_cast<std::size_t>(width) * 3 *
                                         static_cast<std::size_t>(k.lines > 0 ? k.lines : 1));
        // The count goes in unclamped, negative ones included. EXPECT rather than ASSERT lets the
        // remaining calls run, so the final state is checked even after a wrong answer.
        EXPECT_EQ(f_set_pos(k.finish, dark.data(), 3, width, k.lines), k.expected) << "call " << i;
    }
    EXPECT_EQ(scan_is_open() ? 1 : 0, c.open_after);
    if (c.open_after == 1) {
        EXPECT_EQ(stored_rows(), c.rows_after);
    }
}

// Only a finish of exactly 1 closes a scan; 0, 2 and -1 leave it open. Rows add up across calls
// until 3 * 256 = 768, after which a call stores nothing but can still finish. A finishing call
// needs no lines of its own if 192 rows are already stored, and 191 is one too few. After a finish
// the count restarts, so 192 then 10 lines leaves 10 rows, not 202.
INSTANTIATE_TEST_SUITE_P(
    Calls, ScanProtocol,
    ::testing::Values(
        protocol_case{"OneFinishingCall", {{1, 192, dark_192}}, 0, 0},
        protocol_case{"FinishZeroLeavesOpen", {{0, 200, still_open}}, 1, 200},
        protocol_case{"FinishTwoLeavesOpen", {{2, 200, still_open}}, 1, 200},
        protocol_case{"FinishMinusOneLeavesOpen", {{-1, 200, still_open}}, 1, 200},
        protocol_case{"ThreeCallsFill768",
                      {{0, 256, still_open}, {0, 256, still_open}, {1, 256, dark_768}},
                      0,
                      0},
        protocol_case{
            "FourthCallStoresNothing",
            {{0, 256, still_open}, {0, 256, still_open}, {0, 256, still_open}, {1, 256, dark_768}},
            0,
            0},
        protocol_case{"FourCallsOpenHold768",
                      {{0, 256, still_open},
                       {0, 256, still_open},
                       {0, 256, still_open},
                       {0, 256, still_open}},
                      1,
                      768},
        protocol_case{"FinishWithoutLines", {{0, 192, still_open}, {1, 0, dark_192}}, 0, 0},
        protocol_case{"FewerThan192Rows", {{1, 191, VORNELFOCUS_TOO_SMALL}}, 0, 0},
        protocol_case{"NewScanStartsAtRowZero", {{1, 192, dark_192}, {0, 10, still_open}}, 1, 10},
        protocol_case{"NegativeLineCount", {{0, -5, still_open}}, 1, 0}),
    [](const auto &tc) { return tc.param.name; });

TEST_F(ScanTest, OpeningCallStartsTheHeader)
{
    // Null lines and zero width still open a scan; it simply holds no rows.
    ASSERT_EQ(f_set_pos(0, nullptr, 3, 0, 0), VORNELFOCUS_SCAN_OPEN);
    EXPECT_EQ(stored_rows(), 0);
    // The scan image itself, in a scan of the test's own.
    vornelfocus::scan_record scan{};
    int opened = 0;
    // A zero-initialised record counts as closed, so the first scan_open sets opened to 1 and the
    // second, on the same record, sets it to 0.
    ASSERT_TRUE(vornelfocus::scan_open(&scan, &opened));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(test_support::header_width(scan.image), 256);
    EXPECT_EQ(test_support::header_height(scan.image), 0);
    EXPECT_EQ(test_support::header_bit_count(scan.image), 48);
    EXPECT_EQ(scan.rows, 0);
    ASSERT_TRUE(vornelfocus::scan_open(&scan, &opened));
    EXPECT_EQ(opened, 0) << "an open scan is not opened again";
    vornelfocus::scan_release(&scan);
}

// A refused opening must leave no half-open scan behind, whether or not the call was also meant to
// finish.
TEST_F(ScanTest, RefusedScanImageAnswersMinusOneAndStaysClosed)
{
    std::vector<unsigned short> lines(300 * 3 * 192);
    for (int finish : {0, 1}) {
        vornelfocus::heap_fail_request(0);
        EXPECT_EQ(f_set_pos(finish, lines.data(), 3, 300, 192), VORNELFOCUS_NO_MEMORY);
        EXPECT_FALSE(scan_is_open());
        // Armed again because the refusal before it is used up by one call; the call after the
        // loop succeeds without any reset.
        vornelfocus::heap_fail_request(0);
        // Even with a null file the answer is the memory failure, so that takes precedence over
        // anything wrong with the file.
        EXPECT_EQ(f_set_pos_tiff(finish, nullptr), VORNELFOCUS_NO_MEMORY);
        EXPECT_FALSE(scan_is_open());
    }
    // The next call opens a scan as usual.
    EXPECT_EQ(f_set_pos(1, lines.data(), 3, 300, 192), dark_192);
    EXPECT_FALSE(scan_is_open());
}

TEST_F(ScanTest, FinishingCallReleasesTheScanImage)
{
    // Counts are compared with this starting value, so blocks that were already live do not
    // matter. An open scan holds exactly one block more.
    const long long before = vornelfocus::heap_live_blocks();
    ASSERT_EQ(f_set_pos(0, nullptr, 3, 0, 0), VORNELFOCUS_SCAN_OPEN);
    EXPECT_EQ(vornelfocus::heap_live_blocks(), before + 1);
    // Finishing with no rows fails as too small, yet the block must still be given back.
    EXPECT_EQ(f_set_pos(1, nullptr, 3, 0, 0), VORNELFOCUS_TOO_SMALL);
    EXPECT_EQ(vornelfocus::heap_live_blocks(), before);
}

// Releasing a scan left open (as unloading the library does) gives the scan
// image back and keeps the last finished scan; the next call opens a new
// scan.
TEST_F(ScanTest, ReleaseGivesBackAnAbandonedScan)
{
    const long long before = vornelfocus::heap_live_blocks();
    std::vector<unsigned short> lines(300 * 3 * 192);
    vornelfocus::scan_record scan{};
    int opened = 0;
    ASSERT_TRUE(vornelfocus::scan_open(&scan, &opened));
    // opened is passed on from scan_open and is 1 here, as the record has just been opened.
    vornelfocus::scan_append_lines(&scan, opened, lines.data(), 3, 300, 192);
    EXPECT_EQ(vornelfocus::scan_finish(&scan), dark_192);
    ASSERT_TRUE(vornelfocus::scan_open(&scan, &opened));
    vornelfocus::scan_append_lines(&scan, opened, lines.data(), 3, 300, 10);
    // 10 rather than 202: the rows of the finished scan do not carry over into the new one.
    EXPECT_EQ(scan.rows, 10);
    vornelfocus::scan_release(&scan);
    EXPECT_FALSE(vornelfocus::scan_is_open(scan));
    // The last result still describes the finished scan of 192 rows, not the 10 rows that were
    // abandoned.
    EXPECT_EQ(scan.last.line, dark_192);
    EXPECT_EQ(scan.last.rows, 192);
    EXPECT_EQ(vornelfocus::heap_live_blocks(), before);
    vornelfocus::scan_release(&scan); // nothing open: nothing happens
    EXPECT_EQ(vornelfocus::heap_live_blocks(), before);
    // A released record can be used again without being cleared, and it opens as new.
    ASSERT_TRUE(vornelfocus::scan_open(&scan, &opened));
    EXPECT_EQ(opened, 1);
    vornelfocus::scan_append_lines(&scan, opened, lines.data(), 3, 300, 192);
    EXPECT_EQ(vornelfocus::scan_finish(&scan), dark_192);
}

// A plain TEST, since f_set_pos_cal is given its image directly and no scan is opened. A null
// image gets the same answer as one with too few rows.
TEST(ScanCalDirect, NullImageAnswersMinusTen)
{
    EXPECT_EQ(f_set_pos_cal(nullptr), VORNELFOCUS_TOO_SMALL);
}

} // namespace

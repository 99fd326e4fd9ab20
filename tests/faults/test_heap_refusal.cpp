// Every heap request of every entry point refused in turn: the call answers
// as documented (-1, or a file skipped without a word), the scan state
// stays consistent, nothing leaks, and the next call works normally.
#include "support/images.h"
#include "support/messages.h"
#include "support/scan_fixture.h"
#include "support/tiff_builder.h"

#include "platform/platform.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace test_support;

constexpr int no_scan = -1;

// What a call leaves behind: its result, whether a scan is open and with
// how many rows, and what it wrote to the standard error stream.
struct outcome {
    int result;
    int rows_after; // no_scan: the scan is closed
    const char *message;
};

struct refusal_case {
    const char *name;
    int rows_before; // no_scan, or rows stored by an open scan before the call
    std::function<int()> call;
    outcome normal;
    std::vector<outcome> refused; // by the request refused, in request order
};

void PrintTo(const refusal_case &c, std::ostream *os)
{
    *os << c.name;
}

// Start line of band 39 of an image of height rows: what dark scans answer.
int dark_position(int height)
{
    const double step = height * (1.0 / 112.0);
    return static_cast<int>(39 * step + step * 16.0);
}

std::vector<refusal_case> cases()
{
    auto dark_lines = std::make_shared<std::vector<unsigned short>>(300 * 3 * 200, 0);
    auto file = std::make_shared<std::vector<unsigned char>>(
        rgb48_tiff(300, 50, [](int, int, int) -> std::uint16_t { return 0; }).build());
    auto tall = std::make_shared<std::vector<unsigned char>>(
        rgb48_tiff(256, 192, [](int, int, int) -> std::uint16_t { return 0; }).build());
    auto compressed = std::make_shared<std::vector<unsigned char>>(
        rgb48_tiff(8, 8, position_pattern).entry_short(tag_compression, 5).build());
    auto wide = std::make_shared<image48>(256, 10);
    auto narrow = std::make_shared<image48>(255, 10);
    auto scan_sized = std::make_shared<image48>(256, 192);
    const auto size = [](const std::vector<unsigned char> &f) {
        return static_cast<unsigned int>(f.size());
    };
    auto capture = std::make_shared<std::vector<vornelfocus_capture_report>>(7);
    for (vornelfocus_capture_report &c : *capture) {
        c.size = sizeof c;
    }
    auto sweep_settings =
        std::make_shared<std::vector<int>>(std::vector<int>{0, 10, 20, 30, 40, 50, 60});
    auto sweep_values =
        std::make_shared<std::vector<int>>(std::vector<int>{10, 50, 90, 60, 20, 5, 1});
    auto sweep = std::make_shared<vornelfocus_sweep_report>();
    sweep->size = sizeof(vornelfocus_sweep_report);
    auto scan_report = std::make_shared<vornelfocus_scan_report>();
    scan_report->size = sizeof(vornelfocus_scan_report);
    auto tiff_report = std::make_shared<vornelfocus_tiff_report>();
    tiff_report->size = sizeof(vornelfocus_tiff_report);
    const outcome scan_image_refused{VORNELFOCUS_NO_MEMORY, no_scan, ""};
    const char *compressed_message = "This file compressed.";

    return {
        {"RawLinesOpening",
         no_scan,
         [=] { return f_set_pos(0, dark_lines->data(), 3, 300, 200); },
         {VORNELFOCUS_SCAN_OPEN, 200, ""},
         {scan_image_refused}},
        {"RawLinesFinishing",
         no_scan,
         [=] { return f_set_pos(1, dark_lines->data(), 3, 300, 200); },
         {dark_position(200), no_scan, ""},
         {scan_image_refused}},
        {"RawLinesOnOpenScanAskNothing",
         10,
         [=] { return f_set_pos(0, dark_lines->data(), 3, 300, 200); },
         {VORNELFOCUS_SCAN_OPEN, 210, ""},
         {}},
        {"TiffOpening",
         no_scan,
         [=] { return f_set_pos_tiff(0, file->data()); },
         {VORNELFOCUS_SCAN_OPEN, 50, ""},
         {scan_image_refused, {VORNELFOCUS_SCAN_OPEN, 0, ""}}},
        {"TiffFinishing",
         no_scan,
         [=] { return f_set_pos_tiff(1, tall->data()); },
         {dark_position(192), no_scan, ""},
         {scan_image_refused, {VORNELFOCUS_TOO_SMALL, no_scan, ""}}},
        {"TiffOnOpenScan",
         10,
         [=] { return f_set_pos_tiff(0, file->data()); },
         {VORNELFOCUS_SCAN_OPEN, 60, ""},
         {{VORNELFOCUS_SCAN_OPEN, 10, ""}}},
        {"RefusedTiffOpening",
         no_scan,
         [=] { return f_set_pos_tiff(0, compressed->data()); },
         {VORNELFOCUS_SCAN_OPEN, 0, compressed_message},
         {scan_image_refused, {VORNELFOCUS_SCAN_OPEN, 0, ""}}},
        {"BoundedTiffOpening",
         no_scan,
         [=] { return f_set_pos_tiff_sized(0, file->data(), size(*file)); },
         {VORNELFOCUS_SCAN_OPEN, 50, ""},
         {scan_image_refused, {VORNELFOCUS_SCAN_OPEN, 0, ""}}},
        {"BoundedTiffFinishingOpenScan",
         200,
         [=] { return f_set_pos_tiff_sized(1, file->data(), size(*file)); },
         {dark_position(250), no_scan, ""},
         {{dark_position(200), no_scan, ""}}},
        // The single-capture measures leave an open scan alone.
        {"FocusValue",
         10,
         [=] { return cal_fpal(70, wide->header()); },
         {0, 10, ""},
         {{VORNELFOCUS_NO_MEMORY, 10, ""}}},
        {"FocusValueNarrow",
         no_scan,
         [=] { return cal_fpal(71, narrow->header()); },
         {VORNELFOCUS_TOO_SMALL, no_scan, ""},
         {{VORNELFOCUS_NO_MEMORY, no_scan, ""}}},
        {"FocusLineAsksNothing",
         10,
         [=] { return f_set_pos_cal(scan_sized->header()); },
         {dark_position(192), 10, ""},
         {}},
        {"FocusPeakAsksNothing",
         no_scan,
         [] { return cal_f_peak(0, 10, 10, 50, 20, 90, 30, 60, 40, 20); },
         {21, no_scan, ""},
         {}},
        // The report functions ask what their exports ask, and no more.
        {"FocusValueReport",
         10,
         [=] { return cal_fpal_report(70, wide->header(), &capture->at(0)); },
         {0, 10, ""},
         {{VORNELFOCUS_NO_MEMORY, 10, ""}}},
        {"FocusValueReportNarrow",
         no_scan,
         [=] { return cal_fpal_report(71, narrow->header(), &capture->at(0)); },
         {VORNELFOCUS_TOO_SMALL, no_scan, ""},
         {{VORNELFOCUS_NO_MEMORY, no_scan, ""}}},
        {"FocusPeakReportAsksNothing",
         no_scan,
         [=] {
             return cal_f_peak_report(7, sweep_settings->data(), sweep_values->data(),
                                      capture->data(), sweep.get());
         },
         {21, no_scan, ""},
         {}},
        {"FocusLineReportAsksNothing",
         10,
         [=] { return f_set_pos_cal_report(scan_sized->header(), scan_report.get()); },
         {dark_position(192), 10, ""},
         {}},
        {"ScanReportAsksNothing",
         10,
         [=] {
             f_set_pos_report(scan_report.get());
             return scan_report->open_rows;
         },
         {10, 10, ""},
         {}},
        {"TiffCheckAsksNothingAndWritesNothing",
         10,
         [=] {
             return f_set_pos_tiff_check(compressed->data(), size(*compressed), tiff_report.get());
         },
         {VORNELFOCUS_TIFF_COMPRESSED, 10, ""},
         {}},
        {"CopyAsksNothing",
         10,
         [=] { return f_set_pos_copy(nullptr, 0); },
         {40 + 10 * 256 * 6, 10, ""},
         {}},
    };
}

class HeapRefusal : public ScanTest, public ::testing::WithParamInterface<refusal_case> {
  protected:
    void open_with_rows(int rows)
    {
        if (rows == no_scan) {
            return;
        }
        const std::vector<unsigned short> lines(
            300 * 3 * static_cast<std::size_t>(rows > 0 ? rows : 1), 0);
        ASSERT_EQ(f_set_pos(0, lines.data(), 3, 300, rows), VORNELFOCUS_SCAN_OPEN);
    }

    // Runs the call and checks what it left; the heap holds the scan image
    // alone while a scan is open.
    void run_and_check(const outcome &expected, const char *what)
    {
        const refusal_case &c = GetParam();
        int result = 0;
        const std::string messages = messages_of([&] { result = c.call(); });
        vornelfocus::heap_fail_request(-1);
        EXPECT_EQ(messages, std::string(expected.message)) << what;
        EXPECT_EQ(result, expected.result) << what;
        const int open = scan_is_open() ? 1 : 0;
        if (expected.rows_after == no_scan) {
            EXPECT_EQ(open, 0) << what;
        } else {
            ASSERT_EQ(open, 1) << what;
            EXPECT_EQ(stored_rows(), expected.rows_after) << what;
        }
        EXPECT_EQ(vornelfocus::heap_live_blocks(), live_blocks_ + open) << what;
    }

    long long live_blocks_ = 0;
};

TEST_P(HeapRefusal, EachRequestInTurn)
{
    const refusal_case &c = GetParam();
    live_blocks_ = vornelfocus::heap_live_blocks();

    // The requests that the call makes, counted on a normal run.
    open_with_rows(c.rows_before);
    const long long requests_before = vornelfocus::heap_request_count();
    run_and_check(c.normal, "normal run");
    ASSERT_EQ(vornelfocus::heap_request_count() - requests_before,
              static_cast<long long>(c.refused.size()));

    for (std::size_t n = 0; n < c.refused.size(); ++n) {
        SCOPED_TRACE("request " + std::to_string(n) + " refused");
        close_any_scan();
        open_with_rows(c.rows_before);
        vornelfocus::heap_fail_request(static_cast<long long>(n));
        run_and_check(c.refused[n], "refused run");
        // The next call works as usual on the state the refusal left: the
        // state before the call, or an open scan with the rows it had. Only
        // a finishing call has closed a scan that the case had opened.
        if (!scan_is_open() && c.rows_before != no_scan) {
            open_with_rows(c.rows_before);
        }
        run_and_check(c.normal, "next call");
    }
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, HeapRefusal, ::testing::ValuesIn(cases()),
                         [](const auto &tc) { return std::string(tc.param.name); });

// With the heap refusing everything, a whole scan's worth of calls fails
// cleanly, and the first call after it opens a scan.
TEST_F(ScanTest, EveryRequestRefused)
{
    const std::vector<unsigned short> lines(300 * 3 * 192, 0);
    const auto file = rgb48_tiff(300, 4, position_pattern).build();
    const image48 image(256, 10);
    vornelfocus::heap_fail_every_request(true);
    EXPECT_EQ(f_set_pos(0, lines.data(), 3, 300, 192), VORNELFOCUS_NO_MEMORY);
    EXPECT_EQ(f_set_pos_tiff(0, file.data()), VORNELFOCUS_NO_MEMORY);
    EXPECT_EQ(f_set_pos_tiff_sized(1, file.data(), static_cast<unsigned int>(file.size())),
              VORNELFOCUS_NO_MEMORY);
    EXPECT_EQ(cal_fpal(70, image.header()), VORNELFOCUS_NO_MEMORY);
    EXPECT_FALSE(scan_is_open());
    vornelfocus::heap_fail_every_request(false);
    EXPECT_EQ(f_set_pos(1, lines.data(), 3, 300, 192), dark_position(192));
}

} // namespace

// f_set_pos_cal_report, f_set_pos_report and f_set_pos_copy: the scoring of
// an image or of the last finished scan, its verdict, and what the scan
// protocol saw.
#include "support/images.h"
#include "support/report_records.h"
#include "support/scan_fixture.h"
#include "support/tiff_builder.h"

#include "scan/band_scoring.h"
#include "scan/scan_record.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace test_support;

vornelfocus_scan_report cal_report_of(const vornelfocus_image_header *image, int *result)
{
    vornelfocus_scan_report r{};
    r.size = sizeof r;
    *result = f_set_pos_cal_report(image, &r);
    return r;
}

vornelfocus_scan_report last_scan(int *result = nullptr)
{
    vornelfocus_scan_report r{};
    r.size = sizeof r;
    const int answer = f_set_pos_report(&r);
    if (result != nullptr) {
        *result = answer;
    }
    return r;
}

// Every band as the scoring computed it, and the line the export answers.
void expect_scoring_of(const vornelfocus_scan_report &r, const unsigned char *image)
{
    vornelfocus::band_scores s{};
    const int line = vornelfocus::score_bands(image, &s);
    ASSERT_EQ(r.line, line);
    ASSERT_EQ(r.band_count, VORNELFOCUS_BAND_COUNT);
    EXPECT_EQ(r.chosen_band, s.chosen_band);
    EXPECT_EQ(r.bands[s.chosen_band].start_line, line);
    EXPECT_EQ(r.sharpness_threshold, s.sharpness_threshold);
    for (int k = 0; k < VORNELFOCUS_BAND_COUNT; ++k) {
        EXPECT_EQ(r.bands[k].start_line, s.start_line[k]) << k;
        EXPECT_EQ(r.bands[k].reserved, 0);
        EXPECT_EQ(r.bands[k].brightness, s.brightness[k]) << k;
        EXPECT_EQ(r.bands[k].sharpness, s.sharpness[k]) << k;
        EXPECT_EQ(r.bands[k].measured_weight, s.measured_weight[k]) << k;
        EXPECT_EQ(r.bands[k].final_weight, s.final_weight[k]) << k;
    }
}

// Sets line y, over every column, to the sharpest and brightest pattern.
void make_sharp(image48 &image, int y)
{
    for (int x = 0; x < image.width(); ++x) {
        image.set_green(x, y, static_cast<std::uint16_t>(x % 2 == 0 ? 5000 : 15000));
    }
}

// The images of f_set_pos_cal's own tests: the featureless ones the window
// decides, and a sharp line.
TEST(ScanCalReport, IsTheExportsLineWithItsScoring)
{
    struct image_case {
        int width;
        int height;
        std::uint16_t green;
        int sharp_line; // -1: none
        int line;
    };
    for (const image_case &c :
         {image_case{256, 192, 0, -1, 94}, image_case{256, 768, 0, -1, 377},
          image_case{256, 768, 5000, -1, 377}, image_case{256, 300, 65535, -1, 147},
          image_case{0, 192, 0, -1, 94}, image_case{-7, 768, 0, -1, 377},
          image_case{256, 192, 1000, 78, 78}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        image48 image(c.width, c.height);
        image.fill_green(c.green);
        if (c.sharp_line >= 0) {
            make_sharp(image, c.sharp_line);
        }
        int result = 0;
        const vornelfocus_scan_report r = cal_report_of(image.header(), &result);
        EXPECT_EQ(result, c.line);
        EXPECT_EQ(f_set_pos_cal(image.header()), c.line);
        EXPECT_EQ(r.rows, c.height);
        EXPECT_EQ(r.width, c.width);
        expect_scoring_of(r, image.data());
        // A sharp line stands out; in a featureless image the window chose.
        EXPECT_EQ(r.verdict,
                  c.sharp_line >= 0 ? VORNELFOCUS_VERDICT_CLEAR : VORNELFOCUS_VERDICT_DOUBTFUL);
        EXPECT_EQ(r.warnings, c.sharp_line >= 0 ? 0u : VORNELFOCUS_WARN_NO_SHARP_BAND);
        EXPECT_EQ(r.next_step,
                  c.sharp_line >= 0 ? VORNELFOCUS_NEXT_NONE : VORNELFOCUS_NEXT_MOVE_REGION);
        EXPECT_EQ(r.has_scan, 0);
        EXPECT_EQ(f_set_pos_cal_report(image.header(), nullptr), c.line);
    }
}

TEST(ScanCalReport, TooFewRowsIsFailedAndUnscored)
{
    const image48 short_image(256, 191);
    const std::vector<const vornelfocus_image_header *> images = {short_image.header(), nullptr};
    for (const vornelfocus_image_header *image : images) {
        int result = 0;
        const vornelfocus_scan_report r = cal_report_of(image, &result);
        EXPECT_EQ(result, VORNELFOCUS_TOO_SMALL);
        EXPECT_EQ(r.line, VORNELFOCUS_TOO_SMALL);
        EXPECT_EQ(r.verdict, VORNELFOCUS_VERDICT_FAILED);
        EXPECT_EQ(r.cause, VORNELFOCUS_WARN_TOO_FEW_ROWS);
        EXPECT_EQ(r.band_count, 0);
        EXPECT_EQ(r.chosen_band, -1);
        EXPECT_EQ(r.sharpest_band, -1);
        EXPECT_EQ(r.bands[0].start_line, 0);
    }
}

// The sharpest band need not be the chosen one: a sharp but dark line near
// the top loses to the bright middle the window favours.
TEST(ScanCalReport, SharpestBandBesideTheChosenOne)
{
    image48 image(256, 192);
    image.fill_green(10000);
    vornelfocus::band_scores s{};
    vornelfocus::score_bands(image.data(), &s);
    const int line = s.start_line[2];
    for (int x = 0; x < 256; ++x) {
        image.set_green(x, line, static_cast<std::uint16_t>(x % 2 == 0 ? 0 : 100));
    }
    int result = 0;
    const vornelfocus_scan_report r = cal_report_of(image.header(), &result);
    EXPECT_EQ(r.sharpest_band, 2);
    EXPECT_EQ(r.chosen_band, 39);
    EXPECT_EQ(r.cause, VORNELFOCUS_WARN_NO_SHARP_BAND);
    EXPECT_DOUBLE_EQ(r.mean_sharpness, 100.0 / 80.0);
}

// A host of another version gets the fields that fit whole: 18 ints, two
// doubles, then bands of two ints and four doubles.
TEST(ScanCalReport, FillsOnlyTheFieldsThatFit)
{
    image48 image(256, 192);
    image.fill_green(1000);
    make_sharp(image, 78);
    constexpr std::size_t full = sizeof(vornelfocus_scan_report);
    const std::vector<std::pair<int, std::size_t>> cuts = {
        {0, 0},     {3, 0},     {4, 4},     {7, 4},       {71, 68},
        {72, 72},   {79, 72},   {80, 80},   {87, 80},     {88, 88},
        {91, 88},   {95, 92},   {96, 96},   {103, 96},    {127, 120},
        {128, 128}, {131, 128}, {135, 132}, {full, full}, {int{full} + 100, full}};
    std::vector<int> sizes;
    for (const auto &cut : cuts) {
        sizes.push_back(cut.first);
    }
    expect_filled_up_to_the_cut(
        full, sizes,
        [&](unsigned char *record) {
            EXPECT_EQ(f_set_pos_cal_report(image.header(),
                                           reinterpret_cast<vornelfocus_scan_report *>(record)),
                      78);
        },
        [&](int size) {
            for (const auto &cut : cuts) {
                if (cut.first == size) {
                    return cut.second;
                }
            }
            return std::size_t{0};
        });
}

class ScanReport : public ScanTest {
  protected:
    // Dark raw lines of 300 pixels.
    static int raw(int finish, int lines)
    {
        const std::vector<unsigned short> dark(300 * 3 * static_cast<std::size_t>(lines + 1), 0);
        return f_set_pos(finish, dark.data(), 3, 300, lines);
    }
};

// Each finished scan's report: the finishing call's line and scoring, and
// what the protocol counted over that scan alone.
TEST_F(ScanReport, AcrossScans)
{
    // 700 lines, then 200 of which 132 find no room.
    ASSERT_EQ(raw(0, 700), VORNELFOCUS_SCAN_OPEN);
    const int first = raw(1, 200);
    int result = 0;
    vornelfocus_scan_report r = last_scan(&result);
    EXPECT_EQ(result, first);
    EXPECT_EQ(r.line, first);
    EXPECT_EQ(r.has_scan, 1);
    EXPECT_EQ(r.scan_open, 0);
    EXPECT_EQ(r.rows_stored, 768);
    EXPECT_EQ(r.rows, 768);
    EXPECT_EQ(r.width, 256);
    EXPECT_EQ(r.lines_dropped, 132);
    EXPECT_EQ(r.tiff_refused, 0);
    EXPECT_EQ(r.warnings, VORNELFOCUS_WARN_NO_SHARP_BAND | VORNELFOCUS_WARN_LINES_DROPPED);

    // A refused file, one that does not fit its size, 1000 rows of which
    // 568 find no room after 200 raw lines.
    const auto compressed =
        rgb48_tiff(8, 8, position_pattern).entry_short(tag_compression, 5).build();
    const auto tall = rgb48_tiff(256, 1000, position_pattern).build();
    ASSERT_EQ(raw(0, 200), VORNELFOCUS_SCAN_OPEN);
    ASSERT_EQ(f_set_pos_tiff(0, compressed.data()), VORNELFOCUS_SCAN_OPEN);
    ASSERT_EQ(f_set_pos_tiff_sized(0, tall.data(), 100), VORNELFOCUS_SCAN_OPEN);
    // An open scan leaves the last finished one's report as it was.
    r = last_scan(&result);
    EXPECT_EQ(result, first);
    EXPECT_EQ(r.lines_dropped, 132);
    EXPECT_EQ(r.scan_open, 1);
    EXPECT_EQ(r.open_rows, 200);
    const int second = f_set_pos_tiff(1, tall.data());
    r = last_scan(&result);
    EXPECT_EQ(result, second);
    EXPECT_EQ(r.lines_dropped, 1000 - 568);
    EXPECT_EQ(r.tiff_refused, 2);
    EXPECT_EQ(r.last_refusal, VORNELFOCUS_TIFF_OUTSIDE);
    EXPECT_NE(r.warnings & VORNELFOCUS_WARN_TIFF_REFUSED, 0u);

    // Too few rows: failed, and the counts start afresh.
    EXPECT_EQ(raw(1, 100), VORNELFOCUS_TOO_SMALL);
    r = last_scan(&result);
    EXPECT_EQ(result, VORNELFOCUS_TOO_SMALL);
    EXPECT_EQ(r.verdict, VORNELFOCUS_VERDICT_FAILED);
    EXPECT_EQ(r.cause, VORNELFOCUS_WARN_TOO_FEW_ROWS);
    EXPECT_EQ(r.warnings, VORNELFOCUS_WARN_TOO_FEW_ROWS);
    EXPECT_EQ(r.rows_stored, 100);
    EXPECT_EQ(r.lines_dropped, 0);
    EXPECT_EQ(r.tiff_refused, 0);
    EXPECT_EQ(r.last_refusal, VORNELFOCUS_TIFF_ACCEPTED);
    EXPECT_EQ(r.band_count, 0);
    EXPECT_EQ(f_set_pos_report(nullptr), VORNELFOCUS_TOO_SMALL);
}

// A scan's image as copied before its finish scores as the scan does, and
// the report of the scan is the report of that image.
TEST_F(ScanReport, CopyScoresAsTheScan)
{
    EXPECT_EQ(f_set_pos_copy(nullptr, 0), 0) << "no scan open";
    raw_lines lines(300, 250, 4);
    for (int p = 0; p < 300; ++p) {
        lines.pixel(p, 120)[1] = static_cast<std::uint16_t>(p % 2 == 0 ? 5000 : 15000);
    }
    ASSERT_EQ(f_set_pos(0, lines.data.data(), 4, 300, 250), VORNELFOCUS_SCAN_OPEN);
    const int needed = f_set_pos_copy(nullptr, 0);
    ASSERT_EQ(needed, 40 + 250 * 256 * 6);

    // Too small a buffer is left untouched.
    std::vector<unsigned char> small(static_cast<std::size_t>(needed) - 1, canary);
    EXPECT_EQ(f_set_pos_copy(reinterpret_cast<vornelfocus_image_header *>(small.data()),
                             static_cast<unsigned int>(small.size())),
              needed);
    EXPECT_EQ(small, std::vector<unsigned char>(small.size(), canary));

    std::vector<unsigned char> copy(static_cast<std::size_t>(needed));
    auto *header = reinterpret_cast<vornelfocus_image_header *>(copy.data());
    ASSERT_EQ(f_set_pos_copy(header, static_cast<unsigned int>(copy.size())), needed);
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biWidth, 256);
    EXPECT_EQ(header->biHeight, 250);
    EXPECT_EQ(header->biBitCount, 48);
    EXPECT_EQ(header->biPlanes, 1);
    // The rows are the scan's own: those a scan record of the test's own
    // stores from the same lines.
    vornelfocus::scan_record own{};
    int opened = 0;
    ASSERT_TRUE(vornelfocus::scan_open(&own, &opened));
    vornelfocus::scan_append_lines(&own, opened, lines.data.data(), 4, 300, 250);
    ASSERT_EQ(own.rows, 250);
    EXPECT_EQ(std::memcmp(copy.data() + 40, own.image + 40, copy.size() - 40), 0);
    vornelfocus::scan_release(&own);

    int copied_line = 0;
    const vornelfocus_scan_report of_copy = cal_report_of(header, &copied_line);
    const int line = f_set_pos(1, nullptr, 3, 0, 0);
    EXPECT_EQ(line, copied_line);
    EXPECT_EQ(f_set_pos_copy(header, static_cast<unsigned int>(copy.size())), 0) << "finished";
    const vornelfocus_scan_report of_scan = last_scan();
    expect_scoring_of(of_scan, copy.data());
    EXPECT_EQ(of_scan.verdict, of_copy.verdict);
    EXPECT_EQ(of_scan.sharpest_band, of_copy.sharpest_band);
    EXPECT_EQ(of_scan.mean_sharpness, of_copy.mean_sharpness);
}

} // namespace

// vornelfocus_measure_report: both measures over a region, every image
// form, the refusals and the record's size rule.
#include "support/focus_value_cases.h"
#include "support/images.h"
#include "support/sample_images.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using test_support::plane;
using test_support::sample_image;

// Starts a record with every field at 0 and size at the whole struct. The size must be set before
// the call, since the library writes only the fields that lie within it; with size left at 0
// nothing would be filled and the tests would compare zeros.
vornelfocus_capture_report new_report()
{
    vornelfocus_capture_report r{};
    r.size = sizeof r;
    return r;
}

// Runs one measure on a fresh record and returns that record. The call's own return value goes to
// result when the caller passes one, so that a test can check it apart from the record's value
// field.
vornelfocus_capture_report measured(int measure, int span_level,
                                    const vornelfocus_image_header *image,
                                    const vornelfocus_region *region, int *result = nullptr)
{
    vornelfocus_capture_report r = new_report();
    const int value = vornelfocus_measure_report(measure, span_level, image, region, &r);
    if (result != nullptr) {
        *result = value;
    }
    return r;
}

// Compares the bytes of the whole records, size included, so both must have been set up alike, as
// new_report does. A field that differs anywhere fails the test without being named.
bool same_record(const vornelfocus_capture_report &a, const vornelfocus_capture_report &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A plane of random samples below top, from seed.
plane random_plane(int w, int h, unsigned seed, int top = 65536)
{
    // The standard fixes the sequence of mt19937 for a given seed, and the plain remainder below
    // avoids the library's distributions, whose results may differ from one library to another.
    // The same seed thus gives the same samples everywhere.
    std::mt19937 random(seed);
    plane p(w, h);
    for (double &v : p.at) {
        // The remainder gives 0 to top - 1, so the default of 65536 covers the full 16-bit range,
        // 65535 included. A top of 0 would divide by zero.
        v = static_cast<double>(random() % static_cast<unsigned>(top));
    }
    return p;
}

// Copies the region into a plane of its own, its left top corner moved to (0, 0). The region must
// lie wholly inside p, as nothing is checked here.
plane cut(const plane &p, const vornelfocus_region &r)
{
    plane out(r.width, r.height);
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            out(x, y) = p(r.left + x, r.top + y);
        }
    }
    return out;
}

class MeasureFixedNullRegion : public ::testing::TestWithParam<test_support::value_case> {};

// The fixed measure with no region is cal_fpal_report, record and all, on
// every image of cal_fpal's own tests.
TEST_P(MeasureFixedNullRegion, IsCalFpalReport)
{
    const auto &c = GetParam();
    const test_support::image48 image = test_support::make_image(c.width, c.height, c.green);
    vornelfocus_capture_report expected = new_report();
    // The report made by cal_fpal_report is the reference; both records start from new_report, so
    // the byte comparison below covers all they hold.
    const int value = cal_fpal_report(c.span_level, image.header(), &expected);
    int result = 0;
    const vornelfocus_capture_report r =
        measured(VORNELFOCUS_MEASURE_FIXED, c.span_level, image.header(), nullptr, &result);
    EXPECT_EQ(result, value);
    EXPECT_TRUE(same_record(r, expected));
}

// Each image becomes a test named after its case, so the names in the table must be unique and
// made of characters that a test name may hold.
INSTANTIATE_TEST_SUITE_P(Images, MeasureFixedNullRegion,
                         ::testing::ValuesIn(test_support::focus_value_cases()),
                         [](const auto &tc) { return tc.param.name; });

// The fixed measure over a region is cal_fpal's computation on the region
// cut out as an image of its own (its first 100 rows), columns told in the
// whole image's.
TEST(MeasureFixedRegion, IsCalFpalOnTheSubImage)
{
    struct region_case {
        int width, height, span_level;
        vornelfocus_region region;
    };
    // Besides the whole image, the table has regions of just 256 columns, the narrowest this
    // measure takes, regions that end at the image's last column or row, such as 344 + 256 = 600,
    // and heights on either side of 100 rows.
    const region_case cases[] = {
        {300, 120, 70, {0, 0, 300, 120}},    {300, 120, 70, {10, 5, 256, 100}},
        {600, 250, 71, {37, 101, 400, 149}}, {600, 250, 70, {344, 0, 256, 250}},
        {300, 40, 70, {20, 3, 270, 37}},     {512, 300, 90, {1, 199, 511, 101}},
    };
    unsigned seed = 1;
    for (const auto &c : cases) {
        const plane whole = random_plane(c.width, c.height, seed++);
        vornelfocus_region rows = c.region;
        // The region itself still goes to the library at full height; only the reference is cut.
        // {37, 101, 400, 149} is compared with a part of 400 x 100, while {20, 3, 270, 37} keeps
        // its 37 rows.
        rows.height = c.region.height < 100 ? c.region.height : 100;
        const sample_image part(cut(whole, rows), 48);
        vornelfocus_capture_report expected = new_report();
        const int value = cal_fpal_report(c.span_level, part.header(), &expected);
        const sample_image image(whole, 48);
        int result = 0;
        const vornelfocus_capture_report r =
            measured(VORNELFOCUS_MEASURE_FIXED, c.span_level, image.header(), &c.region, &result);
        // Checked field by field, since the two records rightly differ: width and height are those
        // of the whole image, not of the part.
        EXPECT_EQ(result, value);
        EXPECT_EQ(r.value, value);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(r.rows_measured, expected.rows_measured);
        // The part counts its columns from 0, the region's record from the image's left edge: with
        // left at 37, column 10 of the part is column 47 here.
        EXPECT_EQ(r.first_column, expected.first_column + c.region.left);
        EXPECT_EQ(r.last_column, expected.last_column + c.region.left);
        EXPECT_EQ(r.mean_green, expected.mean_green);
        EXPECT_EQ(r.clipped_permille, expected.clipped_permille);
        EXPECT_EQ(r.noise_value, expected.noise_value);
        EXPECT_EQ(r.warnings, expected.warnings);
        EXPECT_EQ(r.verdict, expected.verdict);
    }
}

// Every form gives the value of the 48-bit image of the same samples (an
// 8-bit sample as sample x 257), by both measures, with and without a
// region, wherever its pixels begin.
TEST(MeasureForms, GiveTheValueOfThe48BitImage)
{
    const vornelfocus_region region{13, 7, 280, 120};
    const vornelfocus_region odd{5, 3, 301, 100};
    // The null entry stands for the whole image; odd has an odd left edge and an odd width, so
    // that its rows begin and end off any even step.
    const vornelfocus_region *regions[] = {nullptr, &region, &odd};
    // Detail and noise: patches of texture, a little blurred.
    const plane wide = test_support::noisy(
        test_support::blurred(test_support::textured_scene(320, 140, 20000, 15000, 5), 1), 4.0,
        20.0, 6);
    plane narrow = wide;
    for (double &v : narrow.at) {
        // Brings the scene down to the range of 8-bit samples: 32000 becomes 200, which the scaled
        // plane holds as 200 x 257 = 51400. The top fits too, as 255 x 257 = 65535.
        v /= 160.0;
    }
    const plane narrow_scaled = test_support::scaled_257(narrow);
    struct form_case {
        int bits;
        bool eight;
        std::size_t offset;
    };
    // The odd offsets, 57 and 41, start the pixels at an odd distance into the image, so a reader
    // that relies on aligned samples would show here.
    const form_case forms[] = {
        {16, false, 40}, {16, false, 57}, {8, true, 40}, {24, true, 40}, {32, true, 41}};
    for (const auto &f : forms) {
        const plane &source = f.eight ? narrow : wide;
        const sample_image image(source, f.bits, f.offset);
        const sample_image reference(f.eight ? narrow_scaled : wide, 48);
        for (const int measure : {VORNELFOCUS_MEASURE_FIXED, VORNELFOCUS_MEASURE_GRADIENT}) {
            for (const vornelfocus_region *r : regions) {
                SCOPED_TRACE("bits " + std::to_string(f.bits) + " measure " +
                             std::to_string(measure) + (r != nullptr ? " region" : ""));
                const vornelfocus_capture_report expected =
                    measured(measure, 70, reference.header(), r);
                const vornelfocus_capture_report got = measured(measure, 70, image.header(), r);
                EXPECT_TRUE(same_record(got, expected));
                // Two refusals with the same code would also be equal records; a value above 0
                // shows that both images were really measured.
                EXPECT_GT(got.value, 0);
            }
        }
    }
}

// The gradient's figures count every sample of the region, border and
// all: its rows and columns, the mean and the share at 65535.
TEST(MeasureGradientFigures, CountEverySampleOfTheRegion)
{
    plane p(200, 90);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // In each row one column in eleven is at 65535, as 7 and 11 share no factor. The other
            // samples stay below 5000, so they can't be counted as clipped.
            p(x, y) = (x * 7 + y * 13) % 11 == 0 ? 65535.0 : static_cast<double>((x * y) % 5000);
        }
    }
    const sample_image image(p, 16);
    // The last region is the smallest the gradient takes, 16 x 16, and ends exactly at the image's
    // corner: 184 + 16 = 200 and 74 + 16 = 90.
    const vornelfocus_region regions[] = {{0, 0, 200, 90}, {7, 11, 150, 40}, {184, 74, 16, 16}};
    for (const auto &r : regions) {
        std::uint64_t sum = 0;
        std::uint64_t top = 0;
        for (int y = r.top; y < r.top + r.height; ++y) {
            for (int x = r.left; x < r.left + r.width; ++x) {
                sum += static_cast<std::uint64_t>(p(x, y));
                top += p(x, y) == 65535.0 ? 1u : 0u;
            }
        }
        const std::uint64_t n = static_cast<std::uint64_t>(r.width) * r.height;
        const vornelfocus_capture_report rep =
            measured(VORNELFOCUS_MEASURE_GRADIENT, 70, image.header(), &r);
        EXPECT_EQ(rep.rows_measured, r.height);
        EXPECT_EQ(rep.first_column, r.left);
        EXPECT_EQ(rep.last_column, r.left + r.width - 1);
        // Both figures are rounded down, and the share is multiplied by 1000 before it is divided:
        // 24 clipped samples of 256 give 24000 / 256 = 93, not 94.
        EXPECT_EQ(rep.mean_green, static_cast<int>(sum / n));
        EXPECT_EQ(rep.clipped_permille, static_cast<int>(top * 1000 / n));
        EXPECT_EQ(rep.width, 200);
        EXPECT_EQ(rep.height, 90);
    }
}

// Regions outside the image or empty are refused, by both measures, with
// a failed record that reads nothing.
TEST(MeasureRegion, OutsideOrEmptyIsRefused)
{
    const sample_image image(random_plane(300, 120, 9), 48);
    // 45 + 256 = 301 and 21 + 100 = 121 pass the edge by a single column or row. In the last two,
    // left + width or top + height is more than an int holds, so a bounds check that adds them as
    // ints would overflow instead of refusing.
    const vornelfocus_region bad[] = {
        {-1, 0, 256, 100},
        {0, -1, 256, 100},
        {45, 0, 256, 100},
        {0, 21, 256, 100},
        {0, 0, 0, 100},
        {0, 0, 256, 0},
        {0, 0, -5, 100},
        {2147483647, 0, 256, 100},
        {0, 2147483600, 256, 100},
    };
    for (const int measure : {VORNELFOCUS_MEASURE_FIXED, VORNELFOCUS_MEASURE_GRADIENT}) {
        for (const auto &r : bad) {
            int result = 0;
            const vornelfocus_capture_report rep =
                measured(measure, 70, image.header(), &r, &result);
            EXPECT_EQ(result, VORNELFOCUS_BAD_REGION);
            EXPECT_EQ(rep.value, VORNELFOCUS_BAD_REGION);
            EXPECT_EQ(rep.verdict, VORNELFOCUS_VERDICT_FAILED);
            // A first column of -1 tells that no column was measured, where 0 would be a real one.
            EXPECT_EQ(rep.first_column, -1);
            EXPECT_EQ(rep.rows_measured, 0);
        }
    }
}

// A region too small for its measure: narrower than 256 pixels for the
// fixed one, below 16 on a side for the gradient.
TEST(MeasureRegion, TooSmallForTheMeasure)
{
    const sample_image image(random_plane(300, 120, 10), 16);
    struct small_case {
        int measure;
        vornelfocus_region region;
        int expected;
    };
    const small_case cases[] = {
        {VORNELFOCUS_MEASURE_FIXED, {0, 0, 255, 100}, VORNELFOCUS_TOO_SMALL},
        {VORNELFOCUS_MEASURE_FIXED, {0, 0, 256, 1}, -2}, // measured: any value 0 or more
        {VORNELFOCUS_MEASURE_GRADIENT, {0, 0, 15, 100}, VORNELFOCUS_TOO_SMALL},
        {VORNELFOCUS_MEASURE_GRADIENT, {0, 0, 300, 15}, VORNELFOCUS_TOO_SMALL},
        {VORNELFOCUS_MEASURE_GRADIENT, {284, 104, 16, 16}, -2},
    };
    for (const auto &c : cases) {
        int result = 0;
        const vornelfocus_capture_report r =
            measured(c.measure, 70, image.header(), &c.region, &result);
        // -2 is only this table's mark for a region that must be measured; it is never compared
        // with the result.
        if (c.expected == -2) {
            EXPECT_GE(result, 0);
        } else {
            EXPECT_EQ(result, c.expected);
            EXPECT_EQ(r.verdict, VORNELFOCUS_VERDICT_FAILED);
            // The cause is the same whether the region lacks columns or rows: 300 x 15 is also
            // reported as too narrow.
            EXPECT_EQ(r.cause, VORNELFOCUS_WARN_TOO_NARROW);
        }
    }
}

TEST(MeasureReport, BadMeasureNullImageAndNullReport)
{
    const sample_image image(random_plane(300, 120, 11), 48);
    for (const int measure : {-1, 2, 1000}) {
        int result = 0;
        const vornelfocus_capture_report r =
            measured(measure, 70, image.header(), nullptr, &result);
        EXPECT_EQ(result, VORNELFOCUS_BAD_MEASURE);
        EXPECT_EQ(r.value, VORNELFOCUS_BAD_MEASURE);
        EXPECT_EQ(r.verdict, VORNELFOCUS_VERDICT_FAILED);
        // The image's size is filled in even though the measure is refused.
        EXPECT_EQ(r.width, 300);
    }
    for (const int measure : {VORNELFOCUS_MEASURE_FIXED, VORNELFOCUS_MEASURE_GRADIENT}) {
        int result = 0;
        const vornelfocus_capture_report r = measured(measure, 70, nullptr, nullptr, &result);
        // A null image has no code of its own; it gives the result and cause of one that is too
        // small.
        EXPECT_EQ(result, VORNELFOCUS_TOO_SMALL);
        EXPECT_EQ(r.cause, VORNELFOCUS_WARN_TOO_NARROW);
        const int value = measured(measure, 70, image.header(), nullptr).value;
        // The record is optional: without one the call still returns the value it would have
        // stored.
        EXPECT_EQ(vornelfocus_measure_report(measure, 70, image.header(), nullptr, nullptr), value);
    }
}

// Only the fields that lie wholly within the caller's size are written;
// size itself never is.
TEST(MeasureReport, FillsOnlyWhatTheSizeHolds)
{
    const sample_image image(random_plane(300, 120, 12), 48);
    const vornelfocus_capture_report full =
        measured(VORNELFOCUS_MEASURE_GRADIENT, 70, image.header(), nullptr);
    // 0 and 3 don't even hold the size field, 4 holds nothing else, 7 and 23 end inside a field,
    // and the last is a caller whose record is longer than the library's.
    for (const int size : {0, 3, 4, 7, 8, 20, 23, 44, static_cast<int>(sizeof full) + 8}) {
        // Eight bytes longer than the largest size claimed, so that a write past that size lands
        // in the array and is seen.
        unsigned char record[sizeof full + 16];
        // A fill other than 0 shows a field wrongly written with 0 as well as one wrongly left
        // alone.
        std::memset(record, 0xAB, sizeof record);
        std::memcpy(record, &size, sizeof size);
        vornelfocus_measure_report(VORNELFOCUS_MEASURE_GRADIENT, 70, image.header(), nullptr,
                                   reinterpret_cast<vornelfocus_capture_report *>(record));
        int kept_size = 0;
        std::memcpy(&kept_size, record, sizeof kept_size);
        EXPECT_EQ(kept_size, size);
        // Rounds down to whole fields of 4 bytes: a size of 23 holds 23 / 4 * 4 = 20 bytes, so
        // bytes 4 to 19 must match the full record and byte 20 onwards keep the fill.
        const std::size_t held =
            size < 4 ? 0
                     : (static_cast<std::size_t>(size) < sizeof full ? size / 4 * 4 : sizeof full);
        for (std::size_t i = 4; i < sizeof record; ++i) {
            if (i < held) {
                EXPECT_EQ(record[i], reinterpret_cast<const unsigned char *>(&full)[i]) << i;
            } else {
                EXPECT_EQ(record[i], 0xAB) << "size " << size << " byte " << i;
            }
        }
    }
}

TEST(MeasureReport, RefusedHeapIsNoMemory)
{
    const sample_image image(random_plane(300, 120, 13), 16);
    const vornelfocus_region region{0, 0, 300, 120};
    // Counted after the image is built, so that the image's own storage can't upset the comparison
    // at the end.
    const long long live = vornelfocus::heap_live_blocks();
    for (const int measure : {VORNELFOCUS_MEASURE_FIXED, VORNELFOCUS_MEASURE_GRADIENT}) {
        vornelfocus::heap_fail_request(0);
        int result = 0;
        const vornelfocus_capture_report r =
            measured(measure, 70, image.header(), &region, &result);
        // The forced failure is lifted before anything is checked, so that it can't reach the next
        // measure or a later test.
        vornelfocus::heap_fail_request(-1);
        EXPECT_EQ(result, VORNELFOCUS_NO_MEMORY);
        EXPECT_EQ(r.cause, VORNELFOCUS_WARN_NO_MEMORY);
        // The count is back where it began: a call that fails for want of memory must leave no
        // block behind.
        EXPECT_EQ(vornelfocus::heap_live_blocks(), live);
    }
}

} // namespace

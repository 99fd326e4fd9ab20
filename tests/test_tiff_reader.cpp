// The TIFF reader: which files it refuses and with what message, where it
// finds each value, and how it appends rows to the scan.
#include "support/images.h"
#include "support/messages.h"
#include "support/report_records.h"
#include "support/scan_fixture.h"
#include "support/tiff_builder.h"

#include "scan/scan_rows.h"
#include "tiff/tiff_read.h"

#include <string>
#include <vector>

namespace {

using namespace test_support;
using vornelfocus::read_tiff;
using vornelfocus::read_tiff_sized;

// Builds TIFF files byte by byte with tiff_builder and checks what the readers make of them. Most
// tests build a file, run a reader over a prefilled scan image through read_capturing, then
// compare the message and the image; expect_check holds f_set_pos_tiff_check to the same verdict.
// Parameter tables cover refusals, accepted variants and row counts, and further tests cut files
// short for the bounded reader. The TiffScan tests go through the entry points, where one open
// scan is shared between calls and their order decides the rows. The last tests look at the
// check's report record.
constexpr const char *not_tiff = "This file isn't TIFF format.\n";
constexpr const char *outside = "TIFF data lies outside the file.\n";

// Tests that expect an untouched image fill it with 0x5A, so that even a written zero is noticed;
// tests that look only at loaded rows start from 0.
std::vector<unsigned char> scan_buffer(unsigned char fill)
{
    return std::vector<unsigned char>(vornelfocus::scan_image_bytes, fill);
}

// Runs the reader on file over a scan image and returns what it wrote to the
// standard error stream.
std::string read_capturing(std::vector<unsigned char> &scan, int new_scan,
                           const std::vector<unsigned char> &file, bool sized = false,
                           std::size_t size = 0)
{
    // size is used only with sized set, so the unbounded reader's callers can leave both defaults.
    return messages_of([&] {
        if (sized) {
            read_tiff_sized(scan.data(), new_scan, file.data(), size);
        } else {
            read_tiff(scan.data(), new_scan, file.data());
        }
    });
}

// Where a TIFF file's header says its directory is.
std::size_t directory_offset(const std::vector<unsigned char> &file)
{
    // Bytes 4 to 7 of the 8-byte header, after the byte order mark and the magic number.
    return vornelfocus::load_u32(file.data() + 4);
}

int rows_of(const std::vector<unsigned char> &scan)
{
    return header_height(scan.data());
}

// An accepted 8 x 4 file with 192 bytes of pixels, the base most cases alter in one entry.
// position_pattern gives pixel x of row y the samples x, y and x + y, so a loaded value tells
// where it came from.
tiff_builder small_rgb()
{
    return rgb48_tiff(8, 4, position_pattern);
}

// The usual file with one entry's value field replaced.
tiff_builder small_rgb_with(std::uint16_t tag, std::uint16_t type, std::int32_t count,
                            std::uint32_t value)
{
    return small_rgb().entry(tag, type, count, value);
}

// The code f_set_pos_tiff_check gives for each message the reader writes.
int code_of(const std::string &message)
{
    // Messages are matched by their start, because some go on with a figure from the file, as in
    // "Too many colors. This file 5 colors". The empty text matches every message, so its row must
    // stay first: for "This file compressed." the loop first takes the accepted code and a later
    // row replaces it.
    const std::pair<const char *, int> codes[] = {
        {"", VORNELFOCUS_TIFF_ACCEPTED},
        {"This file isn't TIFF format.\n", VORNELFOCUS_TIFF_NOT_TIFF},
        {"Too many colors.", VORNELFOCUS_TIFF_TOO_MANY_COLORS},
        {"BitsPerSample: Data Type isn't SHORT.", VORNELFOCUS_TIFF_BITS_NOT_SHORT},
        {"Bit size mis much.", VORNELFOCUS_TIFF_BIT_SIZES_DIFFER},
        {"This file compressed.", VORNELFOCUS_TIFF_COMPRESSED},
        {"This Image is not RGB or normal BW.", VORNELFOCUS_TIFF_NOT_RGB},
        {"STRIP_BYTE_COUNTS: format error\n", VORNELFOCUS_TIFF_STRIP_FORMAT},
        {"Image planes are not single.\n", VORNELFOCUS_TIFF_PLANES},
        {"This file has no StripOffsets for its rows.\n", VORNELFOCUS_TIFF_NO_STRIP_OFFSET},
        {"This file's ImageWidth is less than 1.\n", VORNELFOCUS_TIFF_NO_WIDTH},
        {"TIFF data lies outside the file.\n", VORNELFOCUS_TIFF_OUTSIDE},
    };
    int code = -1;
    for (const auto &[text, value] : codes) {
        if (message.rfind(text, 0) == 0) {
            code = value; // the longest match is the last one
        }
    }
    return code;
}

// f_set_pos_tiff_check says what the bounded reader would do with the file
// (its message, and the code of that message), and writes nothing.
void expect_check(const std::vector<unsigned char> &file, std::size_t size,
                  const std::string &message, int rows)
{
    // The caller states the record's size before the call, and the check fills only the fields
    // that fit in it.
    vornelfocus_tiff_report report{};
    report.size = sizeof report;
    int refusal = -1;
    // The check reports through its record and return value; unlike the readers it must write
    // nothing to the standard error stream.
    EXPECT_EQ(messages_of([&] {
                  refusal = f_set_pos_tiff_check(file.empty() ? nullptr : file.data(),
                                                 static_cast<unsigned int>(size), &report);
              }),
              "");
    EXPECT_EQ(refusal, code_of(message));
    EXPECT_EQ(report.refusal, refusal);
    EXPECT_EQ(std::string(report.message), message);
    EXPECT_EQ(report.rows, rows);
    // The record is optional: with a null one the call must still return the same code.
    EXPECT_EQ(f_set_pos_tiff_check(file.empty() ? nullptr : file.data(),
                                   static_cast<unsigned int>(size), nullptr),
              refusal);
}

// Holds the builder and not the bytes, so the file is built inside the test that uses it.
struct refusal {
    std::string name;
    tiff_builder file;
    std::string message;
};

// GoogleTest calls this when it prints a parameter, so a failure shows the case's name instead of
// a dump of the object's bytes.
void PrintTo(const refusal &r, std::ostream *os)
{
    *os << r.name;
}

class Refusal : public ::testing::TestWithParam<refusal> {};

// A refused file writes exactly its message, once, and leaves the scan image
// exactly as it was, header included, whatever the new-scan flag says.
TEST_P(Refusal, WritesItsMessageAndLeavesTheScanAsItWas)
{
    const refusal &r = GetParam();
    const std::vector<unsigned char> file = r.file.build();
    // A new scan normally begins by writing a header, so flag 1 shows that the refusal comes
    // before that step, and flag 0 that nothing is appended.
    for (int new_scan : {1, 0}) {
        auto scan = scan_buffer(0x5A);
        const auto before = scan;
        EXPECT_EQ(read_capturing(scan, new_scan, file), r.message);
        EXPECT_TRUE(scan == before) << "scan image changed";
        // The bounded reader refuses the same file for the same reason.
        EXPECT_EQ(read_capturing(scan, new_scan, file, true, file.size()), r.message);
        EXPECT_TRUE(scan == before) << "scan image changed by the bounded reader";
    }
    // Outside the loop, since the check takes no new-scan flag. A refused file counts 0 rows.
    expect_check(file, file.size(), r.message, 0);
}

// Two SHORTs fit in an entry's four-byte value field, so BitSizesInValueField packs 16 | (8 <<
// 16): the low half is the first size, 16, the high half the second, 8, and they differ. Three or
// more SHORTs need six bytes or more, so entry_at_shorts puts them elsewhere and the entry holds
// their offset. The two FirstOfTwoFaults cases have the same entries in opposite order, which
// fixes the scanning order as part of the reader's behaviour.
INSTANTIATE_TEST_SUITE_P(
    Files, Refusal,
    ::testing::Values(
        refusal{"BigEndian", small_rgb().magic(0x4D4D, 0x2A00), not_tiff},
        refusal{"MagicNot42", small_rgb().magic(0x4949, 43), not_tiff},
        refusal{"FiveBitsPerSample",
                small_rgb().entry_at_shorts(tag_bits, tiff_short, {16, 16, 16, 16, 16}),
                "Too many colors. This file 5 colors"},
        refusal{"BitsPerSampleLong", small_rgb().entry(tag_bits, tiff_long, 1, 16),
                "BitsPerSample: Data Type isn't SHORT. This file 4.\n"},
        refusal{"BitsPerSampleByte", small_rgb().entry(tag_bits, tiff_byte, 3, 0x080808),
                "BitsPerSample: Data Type isn't SHORT. This file 1.\n"},
        refusal{"BitsPerSampleUnknownType", small_rgb().entry(tag_bits, 99, 1, 16),
                "BitsPerSample: Data Type isn't SHORT. This file 99.\n"},
        refusal{"BitSizes16_16_8", small_rgb().entry_at_shorts(tag_bits, tiff_short, {16, 16, 8}),
                "Bit size mis much."},
        refusal{"BitSizes16_8_16", small_rgb().entry_at_shorts(tag_bits, tiff_short, {16, 8, 16}),
                "Bit size mis much."},
        refusal{"BitSizesInValueField", small_rgb().entry(tag_bits, tiff_short, 2, 16 | (8u << 16)),
                "Bit size mis much."},
        refusal{"Compressed", small_rgb_with(tag_compression, tiff_short, 1, 5),
                "This file compressed."},
        refusal{"CompressionOneWithTrailingBytes", small_rgb().entry_short(tag_compression, 1, 1),
                "This file compressed."},
        refusal{"WhiteIsZero", small_rgb_with(tag_photometric, tiff_short, 1, 0),
                "This Image is not RGB or normal BW."},
        refusal{"Palette", small_rgb_with(tag_photometric, tiff_short, 1, 3),
                "This Image is not RGB or normal BW."},
        refusal{"StripOffsetsByte", small_rgb_with(tag_strip_offsets, tiff_byte, 1, 8),
                "STRIP_BYTE_COUNTS: format error\n"},
        refusal{"StripOffsetsSLong", small_rgb_with(tag_strip_offsets, tiff_slong, 1, 8),
                "STRIP_BYTE_COUNTS: format error\n"},
        refusal{"PlanesSeparate", small_rgb_with(tag_planar, tiff_short, 1, 2),
                "Image planes are not single.\n"},
        // Of two faults, the one whose entry comes first is reported.
        refusal{"FirstOfTwoFaults",
                tiff_builder().entry_short(tag_planar, 2).entry_short(tag_compression, 5),
                "Image planes are not single.\n"},
        refusal{"FirstOfTwoFaultsOtherOrder",
                tiff_builder().entry_short(tag_compression, 5).entry_short(tag_planar, 2),
                "This file compressed."},
        // Rows to load but nowhere to find them, or no pixels in a row.
        refusal{"NoStripOffsets",
                tiff_builder().entry(tag_width, tiff_long, 1, 8).entry(tag_length, tiff_long, 1, 4),
                "This file has no StripOffsets for its rows.\n"},
        refusal{"StripOffsetsLongCountZero",
                tiff_builder()
                    .entry(tag_width, tiff_long, 1, 8)
                    .entry(tag_length, tiff_long, 1, 4)
                    .entry(tag_strip_offsets, tiff_long, 0, 8),
                "This file has no StripOffsets for its rows.\n"},
        refusal{"WidthZeroWithRows",
                tiff_builder()
                    .entry(tag_width, tiff_long, 1, 0)
                    .entry(tag_length, tiff_long, 1, 4)
                    .entry(tag_strip_offsets, tiff_long, 1, 8),
                "This file's ImageWidth is less than 1.\n"},
        refusal{"WidthNegativeWithRows",
                tiff_builder()
                    .entry(tag_width, tiff_long, 1, 0xFFFFFFFF)
                    .entry(tag_length, tiff_long, 1, 4)
                    .entry(tag_strip_offsets, tiff_long, 1, 8),
                "This file's ImageWidth is less than 1.\n"}),
    [](const auto &tc) { return tc.param.name; });

// Both readers run inside one capture, so the message is expected twice. The size of 100 shows
// that a null pointer is refused as not TIFF even when the caller claims there are bytes behind
// it.
TEST(TiffReader, NullFileIsNotTiff)
{
    auto scan = scan_buffer(0x5A);
    const auto before = scan;
    EXPECT_EQ(messages_of([&] {
                  read_tiff(scan.data(), 1, nullptr);
                  read_tiff_sized(scan.data(), 1, nullptr, 100);
              }),
              std::string(not_tiff) + not_tiff);
    EXPECT_TRUE(scan == before);
    expect_check({}, 100, not_tiff, 0);
}

// Each accepted variant stores the file's 4 rows from the first pixel.
struct acceptance {
    std::string name;
    tiff_builder file;
};

void PrintTo(const acceptance &a, std::ostream *os)
{
    *os << a.name;
}

class Acceptance : public ::testing::TestWithParam<acceptance> {};

// The scan keeps its own form, 256 columns of 48 bits, however narrow the file is.
TEST_P(Acceptance, LoadsTheRows)
{
    const std::vector<unsigned char> file = GetParam().file.build();
    auto scan = scan_buffer(0);
    EXPECT_EQ(read_capturing(scan, 1, file), "");
    expect_check(file, file.size(), "", 4);
    ASSERT_EQ(rows_of(scan), 4);
    EXPECT_EQ(header_width(scan.data()), 256);
    EXPECT_EQ(header_bit_count(scan.data()), 48);
    for (int y = 0; y < 4; ++y) {
        // Column 255 shows source pixel 7 * 255 / 256, which rounds down to 6, so the file's last
        // pixel, 7, is not reached. Sample 1 holds the source row and shows that rows keep their
        // order.
        EXPECT_EQ(scan_sample(scan.data(), 255, y, 0), 7 * 255 / 256);
        EXPECT_EQ(scan_sample(scan.data(), 255, y, 1), y);
    }
}

std::vector<unsigned char> pixels_8x4()
{
    return rgb48_pixels(8, 4, position_pattern);
}

// Width, length and pixels only. A case has to add StripOffsets itself, because a file with rows
// but no offset for them is refused.
tiff_builder minimal()
{
    tiff_builder b;
    b.pixels(pixels_8x4()).entry(tag_width, tiff_long, 1, 8).entry(tag_length, tiff_long, 1, 4);
    return b;
}

// The entries next to the good value are chosen to do harm if they were used.
// BitsCountOneInValueField leaves an 8 in the half its count of 1 excludes, BitsCountZero carries
// 0xFFFFFFFF, which would be a wild offset, and the second directory of OnlyFirstDirectory is
// compressed and 999 rows long. In the strip tables only the first offset, 8, right after the
// header, decides where the rows begin.
INSTANTIATE_TEST_SUITE_P(
    Files, Acceptance,
    ::testing::Values(
        acceptance{"Rgb48", small_rgb()},
        acceptance{"BlackIsZero", small_rgb_with(tag_photometric, tiff_short, 1, 1)},
        acceptance{"BitsPerSampleSShort",
                   small_rgb().entry_at_shorts(tag_bits, tiff_sshort, {16, 16, 16})},
        acceptance{"Bits888StillReadsSixteen",
                   small_rgb().entry_at_shorts(tag_bits, tiff_short, {8, 8, 8})},
        acceptance{"BitsCountZero", small_rgb().entry(tag_bits, tiff_short, 0, 0xFFFFFFFF)},
        acceptance{"BitsCountOneInValueField",
                   small_rgb().entry(tag_bits, tiff_short, 1, 16 | (8u << 16))},
        acceptance{"BitsCountTwoInValueField",
                   small_rgb().entry(tag_bits, tiff_short, 2, 16 | (16u << 16))},
        acceptance{"BitsCountFourAtOffset",
                   small_rgb().entry_at_shorts(tag_bits, tiff_short, {16, 16, 16, 16})},
        acceptance{"SamplesPerPixelNotRead", small_rgb().entry_short(tag_samples_per_pixel, 1)},
        acceptance{"NoOptionalTags", minimal().entry_pixel_offset(tag_strip_offsets, tiff_long, 1)},
        acceptance{"StripOffsetsShort",
                   minimal().entry_pixel_offset(tag_strip_offsets, tiff_short, 1)},
        // Two SHORT offsets in the value field: the first strip is the first.
        acceptance{"StripOffsetsTwoShorts",
                   minimal().entry_pixel_offset(tag_strip_offsets, tiff_short, 2, 96u << 16)},
        acceptance{"StripOffsetsShortTable",
                   minimal().entry_at_shorts(tag_strip_offsets, tiff_short, {8, 104, 200})},
        acceptance{"StripOffsetsLongTable", minimal().strip_offset_table(3, 96)},
        // A count below 1 sets nothing: the earlier entry's offset stands.
        acceptance{"StripOffsetsCountZeroAfterOne",
                   minimal()
                       .entry_pixel_offset(tag_strip_offsets, tiff_long, 1)
                       .entry(tag_strip_offsets, tiff_long, 0, 0xFFFFFFF0)},
        // A tag met twice counts with its last value.
        acceptance{"RepeatedTagLastCounts",
                   minimal()
                       .entry(tag_width, tiff_long, 1, 3)
                       .entry(tag_width, tiff_long, 1, 8)
                       .entry_pixel_offset(tag_strip_offsets, tiff_long, 1)},
        acceptance{"OnlyFirstDirectory",
                   small_rgb().next_directory(tiff_builder()
                                                  .entry_short(tag_compression, 5)
                                                  .entry(tag_length, tiff_long, 1, 999))}),
    [](const auto &tc) { return tc.param.name; });

// With no entries the image length stays 0, so the missing StripOffsets and width are no fault:
// the file is accepted and offers no rows.
TEST(TiffReader, EmptyDirectoryStoresNothingButStartsTheScan)
{
    const auto file = tiff_builder().build();
    auto scan = scan_buffer(0x5A);
    EXPECT_EQ(read_capturing(scan, 1, file), "");
    EXPECT_EQ(rows_of(scan), 0);
    EXPECT_EQ(header_width(scan.data()), 256);
    EXPECT_EQ(header_bit_count(scan.data()), 48);

    // Without the new-scan flag there is no header to write and no row to add, so the image must
    // stay as it was, byte for byte.
    auto later = scan_buffer(0x5A);
    const auto before = later;
    EXPECT_EQ(read_capturing(later, 0, file), "");
    EXPECT_TRUE(later == before);
}

// stored_after is stored_before plus length, held to 768: 700 rows and a file of 100 give 768,
// with the last 32 rows of the file dropped.
struct rows_case {
    std::string name;
    int width;
    int length;
    int stored_before;
    int stored_after;
};

void PrintTo(const rows_case &c, std::ostream *os)
{
    *os << c.name;
}

class RowLoading : public ::testing::TestWithParam<rows_case> {};

// Rows go after the rows already stored, through the column map, up to 768,
// with either reader.
TEST_P(RowLoading, AppendsUpTo768)
{
    const rows_case &c = GetParam();
    const auto full = rgb48_tiff(c.width, c.length, position_pattern).build();

    for (bool sized : {false, true}) {
        auto scan = scan_buffer(0);
        // Earlier rows are filled with 7 throughout, so they can be told from the file's rows
        // afterwards. With none wanted, the image still needs its header, because the reader is
        // called below without the new-scan flag and appends to what the header says.
        if (c.stored_before > 0) {
            std::vector<unsigned short> lines(300 * 3 * static_cast<std::size_t>(c.stored_before),
                                              7);
            vornelfocus::read_raw_lines(scan.data(), 1, lines.data(), 3, 300, c.stored_before);
        } else {
            vornelfocus::start_scan_image(scan.data());
        }
        const std::size_t size = full.size();
        vornelfocus::tiff_read_result read{};
        EXPECT_EQ(messages_of([&] {
                      read = sized ? read_tiff_sized(scan.data(), 0, full.data(), size)
                                   : read_tiff(scan.data(), 0, full.data());
                  }),
                  "");
        ASSERT_EQ(rows_of(scan), c.stored_after);
        // What the scan counts: the rows offered and those stored.
        EXPECT_EQ(read.refusal, VORNELFOCUS_TIFF_ACCEPTED);
        // The rows offered are the file's whole length even when the scan has no room: After700
        // offers 100 and stores 68, After768 offers 50 and stores 0.
        EXPECT_EQ(read.rows_offered, c.length);
        EXPECT_EQ(read.rows_stored, c.stored_after - c.stored_before);
        for (int row = c.stored_before; row < c.stored_after; ++row) {
            const int source_row = row - c.stored_before;
            for (int i : {0, 1, 128, 255}) {
                // The same column map for every width: at 9000 pixels column 128 shows 128 * 8999
                // / 256 = 4499, at 100 pixels it shows 49, and at width 1 every column shows pixel
                // 0.
                const int source_pixel =
                    static_cast<int>((static_cast<long long>(i) * (c.width - 1)) / 256);
                ASSERT_EQ(scan_sample(scan.data(), i, row, 0),
                          static_cast<std::uint16_t>(source_pixel));
                ASSERT_EQ(scan_sample(scan.data(), i, row, 1),
                          static_cast<std::uint16_t>(source_row));
                ASSERT_EQ(scan_sample(scan.data(), i, row, 2),
                          static_cast<std::uint16_t>(source_pixel + source_row));
            }
        }
        // The last row stored before the file must still hold its 7. For After768 the loop above
        // has no rows to look at, and this line is what shows that nothing was overwritten.
        if (c.stored_before > 0) {
            EXPECT_EQ(scan_sample(scan.data(), 3, c.stored_before - 1, 1), 7);
        }
    }
    // The check counts the rows an empty scan would store.
    expect_check(full, full.size(), "", c.length < 768 ? c.length : 768);
}

// The widths fall on both sides of the scan's 256 columns: narrow files repeat source pixels, wide
// ones skip some.
INSTANTIATE_TEST_SUITE_P(Files, RowLoading,
                         ::testing::Values(rows_case{"NewScan900Rows", 300, 900, 0, 768},
                                           rows_case{"After700", 300, 100, 700, 768},
                                           rows_case{"After768", 300, 50, 768, 768},
                                           rows_case{"Width1", 1, 10, 0, 10},
                                           rows_case{"Width100", 100, 10, 0, 10},
                                           rows_case{"Width5504", 5504, 3, 0, 3},
                                           rows_case{"Width9000", 9000, 3, 0, 3}),
                         [](const auto &tc) { return tc.param.name; });

// A file whose rows, from its strip offset on, end one byte past its end.
std::vector<unsigned char> pixels_cut_by_one_byte()
{
    // The file is built once with offset 0 just to learn its size, which the offset's value does
    // not change. The second build then starts the 192 bytes of rows at size - 191, so they end
    // one byte past the end.
    const std::size_t size = minimal().entry(tag_strip_offsets, tiff_long, 1, 0).build().size();
    const auto offset = static_cast<std::uint32_t>(size - 8 * 4 * 6 + 1);
    return minimal().entry(tag_strip_offsets, tiff_long, 1, offset).build();
}

// The bounded reader refuses a file whose needed bytes it does not hold,
// wherever they are, and stores nothing of it.
TEST(TiffReaderSized, RefusesWhatLiesOutsideTheFile)
{
    // The reader is told size bytes (whole_file: all of them); a patch, where
    // patch_at is not 0, writes a LONG into the file first.
    constexpr std::size_t whole_file = static_cast<std::size_t>(-1);
    // patch_at can use 0 for no patch, since offset 0 is the start of the header, which no case
    // patches.
    struct cut {
        std::string name;
        std::vector<unsigned char> file;
        std::size_t size;
        std::size_t patch_at = 0;
        std::uint32_t patch_value = 0;
    };
    const auto rgb = small_rgb().build();
    // Patching needs a place inside the built file. A directory starts with a two-byte count
    // followed by 12-byte entries, and an entry's value field comes after 8 bytes of tag, type and
    // count. Width and length are added first, so the third entry's value lies at 2 + 24 + 8 = 34
    // bytes from the directory's start.
    const auto table = minimal().strip_offset_table(3, 96).build();
    // The value field of the table's entry, the third of the directory.
    const std::size_t table_entry_value = directory_offset(table) + 2 + 12 * 2 + 8;
    // Bytes 4 and 7 are the lowest and highest of the little-endian directory offset; a top byte
    // of 0x7F puts the directory about 2 GB into the file.
    std::vector<unsigned char> far_directory = rgb;
    far_directory[4] = 0xF0;
    far_directory[7] = 0x7F;
    // Without pixels the directory follows the header directly, so byte 8 is the low byte of its
    // entry count. 255 entries would take 3060 bytes.
    std::vector<unsigned char> many_entries = tiff_builder().build();
    many_entries[8] = 0xFF; // 255 entries in a directory that holds none

    // The sizes 0, 3 and 6 end inside the 8-byte header. The offsets near the top of 32 bits
    // matter for the arithmetic: 0xFFFFFFF0 plus 192 bytes of rows wraps to 176 in 32 bits and
    // would seem to lie inside the file, so the bounds test must not wrap.
    const std::vector<cut> cuts = {
        {"Empty", rgb, 0},
        {"ThreeBytes", rgb, 3},
        {"HeaderWithoutOffset", rgb, 6},
        {"DirectoryBeyondEnd", far_directory, whole_file},
        {"EntriesBeyondEnd", many_entries, whole_file},
        {"LastEntryCut", rgb, rgb.size() - 5},
        {"PixelsCut", pixels_cut_by_one_byte(), whole_file},
        // The table's offset points two bytes before the end of the file.
        {"StripTableBeyondEnd", table, whole_file, table_entry_value,
         static_cast<std::uint32_t>(table.size()) - 2},
        {"BitsValuesBeyondEnd", tiff_builder().entry(tag_bits, tiff_short, 3, 0x7FFFFFF0).build(),
         whole_file},
        {"ShortStripTableBeyondEnd",
         tiff_builder().entry(tag_strip_offsets, tiff_short, 3, 0xFFFFFFF0).build(), whole_file},
        {"HugeStripOffset", minimal().entry(tag_strip_offsets, tiff_long, 1, 0xFFFFFFF0).build(),
         whole_file},
    };
    for (const cut &c : cuts) {
        std::vector<unsigned char> file = c.file;
        if (c.patch_at != 0) {
            std::memcpy(&file[c.patch_at], &c.patch_value, 4);
        }
        // A shortened case passes the full buffer with a smaller size, so the reader has to go by
        // the size it is told.
        const std::size_t size = c.size == whole_file ? file.size() : c.size;
        auto scan = scan_buffer(0x5A);
        const auto before = scan;
        EXPECT_EQ(read_capturing(scan, 1, file, true, size), outside) << c.name;
        EXPECT_TRUE(scan == before) << c.name;
        // The expectations inside expect_check do not know the case, so the trace adds its name to
        // their failures.
        SCOPED_TRACE(c.name);
        expect_check(file, size, outside, 0);
    }
}

// Both buffers start from the same fill, so comparing them whole covers the header, the 200 loaded
// rows and the space after them.
TEST(TiffReaderSized, AFileThatFitsLoadsAsUnbounded)
{
    const auto file = rgb48_tiff(400, 200, position_pattern).build();
    auto bounded = scan_buffer(0);
    auto unbounded = scan_buffer(0);
    EXPECT_EQ(read_capturing(bounded, 1, file, true, file.size()), "");
    EXPECT_EQ(read_capturing(unbounded, 1, file), "");
    EXPECT_EQ(rows_of(bounded), 200);
    EXPECT_TRUE(bounded == unbounded);
}

// The index is the TIFF field type: 1 to 12 run from BYTE to DOUBLE, with 8 bytes for the
// rationals and DOUBLE. Types outside that range, here 0, 13 and 0xFFFF, give 0 and not an error.
TEST(TiffReader, TypeSizes)
{
    const std::int32_t expected[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 0};
    for (std::uint16_t type = 0; type < 14; ++type) {
        EXPECT_EQ(vornelfocus::tiff_type_size(type), expected[type]) << type;
    }
    EXPECT_EQ(vornelfocus::tiff_type_size(0xFFFF), 0);
}

TEST(TiffReader, NewRecordIsZero)
{
    vornelfocus::tiff_info *info = vornelfocus::new_tiff_info();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->samples_per_pixel, 0);
    EXPECT_EQ(info->bits_per_sample, 0);
    EXPECT_EQ(info->image_width, 0);
    EXPECT_EQ(info->image_length, 0);
    // The record comes from the library's own heap and goes back through its release function, not
    // through delete or free.
    vornelfocus::heap_release(info);
}

// Through the entry points: a scan mixes raw lines and TIFF files in call
// order, a refused file changes nothing, and a refused first file still
// leaves a valid empty scan.
class TiffScan : public ScanTest {};

// Green tells the sources apart: raw lines hold 1000 there, and the file's rows hold their own row
// number, 0 to 2. The first argument of the entry points is 0 while more is to come and 1 to
// finish the scan.
TEST_F(TiffScan, MixesRawLinesAndFilesInCallOrder)
{
    std::vector<unsigned short> lines(300 * 3 * 2, 0);
    // Starts at 1 and steps by 3, so only the green sample of each pixel is set.
    for (std::size_t i = 1; i < lines.size(); i += 3) {
        lines[i] = 1000;
    }
    const auto file = rgb48_tiff(300, 3, position_pattern).build();
    const auto refused = small_rgb_with(tag_compression, tiff_short, 1, 5).build();

    message_capture messages;
    // The first call opens the scan even though its file is refused, so later calls add to an open
    // scan with no rows.
    EXPECT_EQ(f_set_pos_tiff(0, refused.data()), VORNELFOCUS_SCAN_OPEN);
    EXPECT_EQ(messages.take(), "This file compressed.");
    EXPECT_EQ(stored_rows(), 0);
    EXPECT_EQ(f_set_pos(0, lines.data(), 3, 300, 2), VORNELFOCUS_SCAN_OPEN);
    EXPECT_EQ(f_set_pos_tiff(0, file.data()), VORNELFOCUS_SCAN_OPEN);
    EXPECT_EQ(f_set_pos_tiff_sized(0, file.data(), static_cast<unsigned>(file.size())),
              VORNELFOCUS_SCAN_OPEN);
    EXPECT_EQ(f_set_pos(0, lines.data(), 3, 300, 1), VORNELFOCUS_SCAN_OPEN);
    // 2 raw rows, 3 from the file, the same 3 through the sized entry point and 1 raw row make 9;
    // expected_green lists them in that order.
    ASSERT_EQ(stored_rows(), 9);
    const std::vector<unsigned char> image = open_scan_image();
    const std::uint16_t expected_green[] = {1000, 1000, 0, 1, 2, 0, 1, 2, 1000};
    for (int row = 0; row < 9; ++row) {
        EXPECT_EQ(scan_sample(image.data(), 40, row, 1), expected_green[row]) << row;
    }
    // The finishing call ends the scan although its own file is refused. The 9 rows already stored
    // are too few for a result, and the scan is closed in spite of that.
    EXPECT_EQ(f_set_pos_tiff(1, refused.data()), VORNELFOCUS_TOO_SMALL);
    EXPECT_EQ(messages.take(), "This file compressed.");
    EXPECT_FALSE(scan_is_open());
}

// A refused file can be the only one of a scan, and finishing must then report too few rows. The
// second half opens a scan the same way and finishes it with a 192-row file, which is enough for a
// result, so the refused opening left a usable image behind.
TEST_F(TiffScan, FinishingAfterARefusedOpeningFile)
{
    const auto refused = tiff_builder().magic(0x4D4D, 0x2A00).build();
    message_capture messages;
    EXPECT_EQ(f_set_pos_tiff(1, refused.data()), VORNELFOCUS_TOO_SMALL);
    EXPECT_EQ(messages.take(), not_tiff);

    const auto tall =
        rgb48_tiff(256, 192, [](int, int, int) -> std::uint16_t { return 0; }).build();
    EXPECT_EQ(f_set_pos_tiff(0, refused.data()), VORNELFOCUS_SCAN_OPEN);
    EXPECT_EQ(messages.take(), not_tiff);
    EXPECT_EQ(f_set_pos_tiff(1, tall.data()), 94);
}

TEST_F(TiffScan, RecordRefusedByTheHeapSkipsTheFile)
{
    const auto file = small_rgb().build();
    // Opening the scan may itself ask the heap for memory. Done beforehand with no rows, it leaves
    // the failure set up next to hit the record for the file.
    ASSERT_EQ(f_set_pos(0, nullptr, 3, 0, 0), VORNELFOCUS_SCAN_OPEN); // open the scan first
    vornelfocus::heap_fail_request(0);
    // A failed allocation gives no message and no error code: the file is skipped and the scan
    // stays open.
    EXPECT_EQ(
        messages_of([&] { EXPECT_EQ(f_set_pos_tiff(0, file.data()), VORNELFOCUS_SCAN_OPEN); }), "");
    EXPECT_EQ(stored_rows(), 0);
    // The same call now works, which shows that the failure was used up by one request and that
    // the skipped file left the scan fit for more rows.
    EXPECT_EQ(f_set_pos_tiff(0, file.data()), VORNELFOCUS_SCAN_OPEN);
    EXPECT_EQ(stored_rows(), 4);
}

} // namespace

namespace {

// The record of f_set_pos_tiff_check: the directory's figures, and the form
// the reader takes as three 16-bit samples whatever the file declares.
TEST(TiffCheck, FiguresAndFormWarnings)
{
    // samples is the number of values in the BitsPerSample entry, not the SamplesPerPixel tag:
    // FourSamples and OneSampleOf8 change only tag_bits, yet the report must follow them.
    struct form {
        std::string name;
        tiff_builder file;
        int samples;
        int bits;
        unsigned int warnings;
    };
    const std::vector<form> forms = {
        {"Rgb48", small_rgb(), 3, 16, 0u},
        {"Bits888", small_rgb().entry_at_shorts(tag_bits, tiff_short, {8, 8, 8}), 3, 8,
         VORNELFOCUS_WARN_BITS},
        {"FourSamples", small_rgb().entry_at_shorts(tag_bits, tiff_short, {16, 16, 16, 16}), 4, 16,
         VORNELFOCUS_WARN_SAMPLES},
        {"OneSampleOf8", small_rgb().entry(tag_bits, tiff_short, 1, 8), 1, 8,
         VORNELFOCUS_WARN_SAMPLES | VORNELFOCUS_WARN_BITS},
    };
    // Every form here is accepted: the warnings say that the pixels may not be what the reader
    // takes them for, and do not refuse the file. They are bits of one number, so OneSampleOf8 has
    // two of them set.
    for (const form &f : forms) {
        SCOPED_TRACE(f.name);
        const auto file = f.file.build();
        vornelfocus_tiff_report r{};
        r.size = sizeof r;
        EXPECT_EQ(f_set_pos_tiff_check(file.data(), static_cast<unsigned int>(file.size()), &r),
                  VORNELFOCUS_TIFF_ACCEPTED);
        EXPECT_EQ(r.width, 8);
        EXPECT_EQ(r.height, 4);
        EXPECT_EQ(r.samples_per_pixel, f.samples);
        EXPECT_EQ(r.bits_per_sample, f.bits);
        EXPECT_EQ(r.warnings, f.warnings);
    }
}

// Where the rows of a file begin: the first strip's offset when the file is
// accepted, 0 when it is refused (rows outside it included).
TEST(TiffCheck, FirstRowOffsetOfAnAcceptedFile)
{
    // The usual directory, its pixels 12 bytes further in.
    tiff_builder shifted;
    // The directory is written out by hand because the strip offset must move with the pixels: the
    // last argument, 12, is added to the usual 8 and gives the 20 expected below.
    shifted.entry(tag_width, tiff_long, 1, 8)
        .entry(tag_length, tiff_long, 1, 4)
        .entry_at_shorts(tag_bits, tiff_short, {16, 16, 16})
        .entry_short(tag_compression, 1)
        .entry_short(tag_photometric, 2)
        .entry_pixel_offset(tag_strip_offsets, tiff_long, 1, 12)
        .entry_short(tag_samples_per_pixel, 3)
        .entry(tag_rows_per_strip, tiff_long, 1, 4)
        .entry(tag_strip_byte_counts, tiff_long, 1, 8 * 4 * 6)
        .entry_short(tag_planar, 1);
    // The 12 filler bytes are 0xAB, so a reader that ignored the shift would find values no pixel
    // of this pattern has.
    std::vector<unsigned char> pixels(12, 0xAB);
    const auto rgb = rgb48_pixels(8, 4, position_pattern);
    pixels.insert(pixels.end(), rgb.begin(), rgb.end());
    shifted.pixels(pixels);

    const auto full_file = small_rgb().build();
    const auto shifted_file = shifted.build();
    const auto compressed = small_rgb().entry_short(tag_compression, 5).build();
    // RowsOutside passes 199 bytes, one fewer than the 8 of the header and the 192 of the pixels.
    const struct {
        const char *name;
        std::vector<unsigned char> file;
        std::size_t size;
        int refusal;
        unsigned int offset;
    } cases[] = {
        {"Usual", full_file, full_file.size(), VORNELFOCUS_TIFF_ACCEPTED, 8},
        {"Shifted", shifted_file, shifted_file.size(), VORNELFOCUS_TIFF_ACCEPTED, 20},
        {"Compressed", compressed, compressed.size(), VORNELFOCUS_TIFF_COMPRESSED, 0},
        {"RowsOutside", full_file, 8 + 8 * 4 * 6 - 1, VORNELFOCUS_TIFF_OUTSIDE, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        vornelfocus_tiff_report r{};
        r.size = sizeof r;
        // Set to a value no case expects, so the 0 of a refused file must have been written by the
        // check and was not just left from the cleared record.
        r.first_row_offset = 0xDEADu;
        EXPECT_EQ(f_set_pos_tiff_check(c.file.data(), static_cast<unsigned int>(c.size), &r),
                  c.refusal);
        EXPECT_EQ(r.first_row_offset, c.offset);
        if (c.refusal == VORNELFOCUS_TIFF_ACCEPTED) {
            // The second pixel's red sample (1) is there.
            ASSERT_LE(c.offset + 8u, c.file.size());
            // Pixels take 6 bytes, so the second one begins at offset + 6 and its red sample is
            // put together low byte first: bytes 14 and 15 in the usual file, 26 and 27 in the
            // shifted one.
            EXPECT_EQ(c.file[c.offset + 6] | c.file[c.offset + 7] << 8, 1);
        }
    }
}

// The message is one field: a record that ends inside it gets none of it,
// and a record of the size before first_row_offset (128) gets it whole.
TEST(TiffCheck, FillsOnlyTheFieldsThatFit)
{
    const auto file = small_rgb().entry_short(tag_compression, 5).build();
    constexpr std::size_t full = sizeof(vornelfocus_tiff_report);
    constexpr int message_at = offsetof(vornelfocus_tiff_report, message);
    constexpr int offset_at = offsetof(vornelfocus_tiff_report, first_row_offset);
    // The sizes fall on and around each boundary: no room for the size field, the middle of an
    // int, the middle of the message, both sides of first_row_offset, and a record larger than the
    // library knows, which is filled only up to full.
    expect_filled_up_to_the_cut(
        full,
        {0, 4, 9, message_at, message_at + 20, offset_at - 1, offset_at, offset_at + 2,
         int{full} - 1, int{full}, int{full} + 8},
        [&](unsigned char *record) {
            // The record is handed over as raw bytes, so that the bytes past the stated size can
            // be compared too.
            EXPECT_EQ(f_set_pos_tiff_check(file.data(), static_cast<unsigned int>(file.size()),
                                           reinterpret_cast<vornelfocus_tiff_report *>(record)),
                      VORNELFOCUS_TIFF_COMPRESSED);
        },
        [](int size) -> std::size_t {
            if (size >= static_cast<int>(full)) {
                return full;
            }
            if (size >= offset_at) {
                return offset_at;
            }
            // A record under 4 bytes cannot hold its own size field and gets nothing. Below the
            // message only whole four-byte fields count, so size 9 gives 8. A size that ends
            // inside the message, such as message_at + 20, falls back to message_at.
            const std::size_t held = size < 4 ? 0 : static_cast<std::size_t>(size);
            const std::size_t ints = held < message_at ? held : message_at;
            return ints - ints % 4;
        });
}

} // namespace

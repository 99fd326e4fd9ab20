/*
 * Walks the first directory of an in-memory TIFF, keeps the few fields the scan needs, and passes
 * the pixel rows on to be resampled into the scan image. The bounded and unbounded entry points
 * differ only in the tiff_file they build; both then run read_directory and, if it accepts,
 * load_rows. Each read from the file is preceded by a call to fits, which lets everything through
 * for an unbounded file. A refusal writes one message and returns before the scan image is started
 * or appended to, so that order of steps must be kept.
 */
#include "tiff_read.h"

#include "bytes.h"
#include "platform.h"
#include "scan_rows.h"

namespace vornelfocus {

namespace {

// The reader's messages, one per refused file. Four end without a line
// feed, as hosts have always seen them.
constexpr const char *msg_not_tiff = "This file isn't TIFF format.\n";
constexpr const char *msg_too_many_colors = "Too many colors. This file %d colors";
constexpr const char *msg_bits_not_short = "BitsPerSample: Data Type isn't SHORT. This file %d.\n";
constexpr const char *msg_bit_sizes_differ = "Bit size mis much.";
constexpr const char *msg_compressed = "This file compressed.";
constexpr const char *msg_not_rgb = "This Image is not RGB or normal BW.";
constexpr const char *msg_strip_format = "STRIP_BYTE_COUNTS: format error\n";
constexpr const char *msg_planes = "Image planes are not single.\n";
constexpr const char *msg_no_strip_offset = "This file has no StripOffsets for its rows.\n";
constexpr const char *msg_no_width = "This file's ImageWidth is less than 1.\n";
constexpr const char *msg_outside = "TIFF data lies outside the file.\n";

constexpr std::uint16_t tag_image_width = 256;
constexpr std::uint16_t tag_image_length = 257;
constexpr std::uint16_t tag_bits_per_sample = 258;
constexpr std::uint16_t tag_compression = 259;
constexpr std::uint16_t tag_photometric = 262;
constexpr std::uint16_t tag_strip_offsets = 273;
constexpr std::uint16_t tag_planar_configuration = 284;

constexpr std::uint16_t type_short = 3;
constexpr std::uint16_t type_long = 4;

constexpr std::uint64_t entry_bytes = 12;
constexpr std::uint64_t tiff_pixel_bytes = 6; // three 16-bit samples, whatever the directory says

// The file as the reader sees it. An unbounded file is trusted: every
// offset and count it holds is taken as pointing inside it.
struct tiff_file {
    const unsigned char *data;
    bool bounded;
    // Read only when bounded is true; read_tiff passes 0 here without effect.
    std::uint64_t size;
};

// True when length bytes from offset lie inside the file. Comparing offset first keeps the
// subtraction from wrapping, and no sum is formed that could overflow. With size 100, offset 96
// and length 4 pass, length 5 fails (5 > 4), and offset 101 fails before the subtraction.
bool fits(const tiff_file &file, std::uint64_t offset, std::uint64_t length)
{
    return !file.bounded || (offset <= file.size && length <= file.size - offset);
}

// What the directory pass found beside the record.
struct pixel_location {
    // Kept apart from the offset because 0 is also a value the file can give; load_rows refuses a
    // file with rows while this is false.
    bool known;
    std::uint32_t strip_offset;
};

// The directory pass: true when the file is accepted. A refusal has written
// its message.
bool read_directory(const tiff_file &file, tiff_info *info, pixel_location *location)
{
    const unsigned char *data = file.data;
    if (data == nullptr) {
        error_write(msg_not_tiff);
        return false;
    }
    if (!fits(file, 0, 4)) {
        error_write(msg_outside);
        return false;
    }
    if (load_u16(data + 2) != 42) {
        error_write(msg_not_tiff);
        return false;
    }
    if (!fits(file, 4, 4)) {
        error_write(msg_outside);
        return false;
    }
    const std::uint64_t directory = load_u32(data + 4);
    if (!fits(file, directory, 2)) {
        error_write(msg_outside);
        return false;
    }
    const std::uint16_t entries = load_u16(data + directory);
    for (std::uint64_t i = 0; i < entries; ++i) {
        // Entries follow the two-byte entry count: with the directory at 8, entry 2 starts at 8 +
        // 2 + 24 = 34. The sum is 64-bit because a directory offset near 2^32 would wrap in 32
        // bits and could then pass the check below.
        const std::uint64_t entry = directory + 2 + entry_bytes * i;
        // Checked entry by entry, so a directory cut short can still be refused earlier, with
        // another message, by an entry that does fit.
        if (!fits(file, entry, entry_bytes)) {
            error_write(msg_outside);
            return false;
        }
        const unsigned char *field = data + entry;
        const std::uint16_t tag = load_u16(field);
        const std::uint16_t type = load_u16(field + 2);
        const std::int32_t count = load_i32(field + 4);
        // A single value is the whole value field, whatever the type.
        const unsigned char *value_field = field + 8;
        const std::int32_t value = load_i32(value_field);
        // The same four bytes as value, read unsigned so that an offset of 2^31 or more doesn't
        // turn negative.
        const std::uint64_t value_offset = load_u32(value_field);

        switch (tag) {
        case tag_image_width:
            // Nothing guards against a repeated tag: the last entry wins. The range is not checked
            // here; load_rows deals with a width or length below 1.
            info->image_width = value;
            break;
        case tag_image_length:
            info->image_length = value;
            break;
        case tag_bits_per_sample: {
            info->samples_per_pixel = count;
            if (count > 4) {
                error_write_int(msg_too_many_colors, count);
                return false;
            }
            // Tests the size rather than the type, so type 8 (SSHORT) passes as well as type 3
            // (SHORT).
            if (tiff_type_size(type) != 2) {
                error_write_int(msg_bits_not_short, type);
                return false;
            }
            const unsigned char *values = value_field;
            // More than two values (2 x count above 4) lie at the offset;
            // 2 * count itself would overflow for a count below -2^30.
            if (count > 2) {
                // Count is 3 or 4 here, so 6 or 8 bytes are checked.
                if (!fits(file, value_offset, 2 * static_cast<std::uint64_t>(count))) {
                    error_write(msg_outside);
                    return false;
                }
                values = data + value_offset;
            }
            // Compares neighbours, which proves all values equal: count 3 compares 0 with 1, then
            // 1 with 2. A count of 1 or less, negative ones included, skips the loop.
            for (std::int32_t j = 0; j + 1 < count; ++j) {
                if (load_u16(values + 2 * j) != load_u16(values + 2 * (j + 1))) {
                    error_write(msg_bit_sizes_differ);
                    return false;
                }
            }
            info->bits_per_sample = load_u16(values);
            break;
        }
        case tag_compression:
            // This test runs only when the tag is present; a directory without it is accepted. The
            // same holds for the photometric and planar tags.
            if (value != 1) {
                error_write(msg_compressed);
                return false;
            }
            break;
        case tag_photometric:
            if (value != 2 && value != 1) {
                error_write(msg_not_rgb);
                return false;
            }
            break;
        case tag_strip_offsets:
            if (type == type_short) {
                if (count == 1) {
                    // The cast restores an offset that was read as negative: -256 becomes
                    // 0xFFFFFF00.
                    location->strip_offset = static_cast<std::uint32_t>(value);
                    location->known = true;
                } else if (count == 2) {
                    // Two SHORT offsets in the value field: the first strip's.
                    location->strip_offset = load_u16(value_field);
                    location->known = true;
                } else if (count > 2) {
                    // Only the first offset is used, so only its two bytes are checked, not the
                    // whole array. load_rows takes all rows as lying one after another from there.
                    if (!fits(file, value_offset, 2)) {
                        error_write(msg_outside);
                        return false;
                    }
                    location->strip_offset = load_u16(data + value_offset);
                    location->known = true;
                }
            } else if (type == type_long) {
                if (count == 1) {
                    location->strip_offset = static_cast<std::uint32_t>(value);
                    location->known = true;
                } else if (count > 1) {
                    if (!fits(file, value_offset, 4)) {
                        error_write(msg_outside);
                        return false;
                    }
                    location->strip_offset = load_u32(data + value_offset);
                    location->known = true;
                }
            } else {
                error_write(msg_strip_format);
                return false;
            }
            break;
        case tag_planar_configuration:
            if (value != 1) {
                error_write(msg_planes);
                return false;
            }
            break;
        default:
            // SamplesPerPixel, RowsPerStrip, StripByteCounts and the rest are
            // passed over: the pixels are found through StripOffsets alone.
            break;
        }
    }
    return true;
}

// Resamples the file's rows into the scan image. Rows beyond the scan's
// 768 are not read.
void load_rows(unsigned char *scan_image, int new_scan, const tiff_file &file,
               const tiff_info &info, const pixel_location &location)
{
    const std::int32_t length = info.image_length;
    const std::int32_t width = info.image_width;
    // A length below 1 needs no pixels, so these checks are skipped; a new scan is still started
    // below and no rows are added.
    if (length >= 1) {
        if (!location.known) {
            error_write(msg_no_strip_offset);
            return;
        }
        if (width < 1) {
            error_write(msg_no_width);
            return;
        }
        // For a new scan the image still holds the previous header, so its free rows mean nothing
        // yet and the full capacity counts.
        const int room = new_scan == 1 ? scan_max_rows : scan_rows_free(scan_image);
        const std::uint64_t rows =
            length < room ? static_cast<std::uint64_t>(length) : static_cast<std::uint64_t>(room);
        // 64-bit, since six times a large width exceeds 32 bits; even the largest width times 768
        // rows still fits.
        const std::uint64_t row_bytes = tiff_pixel_bytes * static_cast<std::uint64_t>(width);
        // Only rows that will be stored must lie inside the file. With 700 rows stored, a 100-row
        // file of width 40 needs 68 x 240 = 16320 bytes. With no room left, the offset isn't
        // checked and the file isn't refused.
        if (rows > 0 && !fits(file, location.strip_offset, rows * row_bytes)) {
            error_write(msg_outside);
            return;
        }
    }
    // Comes after every refusal above, so a refused file leaves the scan image as it was.
    if (new_scan == 1) {
        start_scan_image(scan_image);
    }
    if (length >= 1) {
        append_resampled_rows(
            scan_image, file.data + location.strip_offset, tiff_pixel_bytes,
            static_cast<std::size_t>(tiff_pixel_bytes * static_cast<std::uint64_t>(width)), width,
            length);
    }
}

// Shared by both entry points. The record lives for this one call and is released whether or not
// the directory was accepted.
void read_tiff_file(unsigned char *scan_image, int new_scan, const tiff_file &file)
{
    tiff_info *info = new_tiff_info();
    if (info == nullptr) {
        return; // no memory for the record: the file is skipped without a word
    }
    pixel_location location{false, 0};
    if (read_directory(file, info, &location)) {
        load_rows(scan_image, new_scan, file, *info, location);
    }
    heap_release(info);
}

} // namespace

// The caller owns the record and gives it back with heap_release.
tiff_info *new_tiff_info()
{
    auto *info = static_cast<tiff_info *>(heap_allocate(sizeof(tiff_info)));
    if (info != nullptr) {
        *info = tiff_info{0, 0, 0, 0};
    }
    return info;
}

std::int32_t tiff_type_size(std::uint16_t type)
{
    // BYTE, ASCII, SHORT, LONG, RATIONAL, SBYTE, UNDEFINED, SSHORT, SLONG,
    // SRATIONAL, FLOAT, DOUBLE.
    static const std::int32_t sizes[12] = {1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type >= 1 && type <= 12 ? sizes[type - 1] : 0;
}

// Uses the caller's layout instead of a heap record, so it makes no heap request of its own. The
// layout is reset first and also written on refusal, when it holds whatever was read up to that
// point.
bool describe_tiff(const unsigned char *tiff, std::size_t size, tiff_layout *layout)
{
    layout->info = tiff_info{0, 0, 0, 0};
    pixel_location location{false, 0};
    const bool accepted = read_directory(tiff_file{tiff, true, size}, &layout->info, &location);
    layout->has_strip = location.known;
    layout->strip_offset = location.strip_offset;
    return accepted;
}

void read_tiff(unsigned char *scan_image, int new_scan, const unsigned char *tiff)
{
    read_tiff_file(scan_image, new_scan, tiff_file{tiff, false, 0});
}

void read_tiff_sized(unsigned char *scan_image, int new_scan, const unsigned char *tiff,
                     std::size_t size)
{
    read_tiff_file(scan_image, new_scan, tiff_file{tiff, true, size});
}

} // namespace vornelfocus

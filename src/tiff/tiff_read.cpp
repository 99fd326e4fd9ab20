#include "tiff/tiff_read.h"

#include "vornelfocus.h"

#include "platform/bytes.h"
#include "platform/platform.h"
#include "scan/scan_rows.h"

#include <cstdio>
#include <cstring>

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
// offset and count it holds is taken as pointing inside it. A quiet file is
// refused without a word (f_set_pos_tiff_check); the refusal's code, and the
// number its message carries, are kept either way.
struct tiff_file {
    const unsigned char *data;
    bool bounded;
    std::uint64_t size;
    bool quiet;
    int *refusal;
    int *refusal_value;
};

// Whether the length bytes at offset lie inside the file, compared without
// forming offset + length.
bool holds(const tiff_file &file, std::uint64_t offset, std::uint64_t length)
{
    return !file.bounded || (offset <= file.size && length <= file.size - offset);
}

// The checked loaders: each reads one field only once the file is known to
// hold it. They (and entry_at below) are the only way the directory pass
// reads the file, so no field can be read without its check. A false
// answer reads nothing.
bool u16_at(const tiff_file &file, std::uint64_t offset, std::uint16_t *value)
{
    if (!holds(file, offset, 2)) {
        return false;
    }
    *value = load_u16(file.data + offset);
    return true;
}

bool u32_at(const tiff_file &file, std::uint64_t offset, std::uint32_t *value)
{
    if (!holds(file, offset, 4)) {
        return false;
    }
    *value = load_u32(file.data + offset);
    return true;
}

// One directory entry, its value field kept as bytes: a single value is the
// whole field read as a signed 32-bit number, whatever the type, and up to
// two 16-bit values lie in it.
struct tiff_entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::int32_t count;
    unsigned char value_field[4];
};

bool entry_at(const tiff_file &file, std::uint64_t offset, tiff_entry *entry)
{
    if (!holds(file, offset, entry_bytes)) {
        return false;
    }
    const unsigned char *field = file.data + offset;
    entry->tag = load_u16(field);
    entry->type = load_u16(field + 2);
    entry->count = load_i32(field + 4);
    std::memcpy(entry->value_field, field + 8, sizeof entry->value_field);
    return true;
}

std::int32_t single_value(const tiff_entry &entry)
{
    return load_i32(entry.value_field);
}

std::uint32_t value_offset(const tiff_entry &entry)
{
    return load_u32(entry.value_field);
}

// What the directory pass found beside the record.
struct pixel_location {
    bool known;
    std::uint32_t strip_offset;
};

// Write a refusal's message (unless the file is quiet), keep its code, and
// answer false, so that a step of the directory pass ends with
// return refuse(...).
bool refuse(const tiff_file &file, int code, const char *message)
{
    if (!file.quiet) {
        error_write(message);
    }
    *file.refusal = code;
    return false;
}

bool refuse_with(const tiff_file &file, int code, const char *format, int value)
{
    if (!file.quiet) {
        error_write_int(format, value);
    }
    *file.refusal = code;
    *file.refusal_value = value;
    return false;
}

// BitsPerSample: at most four equal values of a 2-byte type.
bool read_bits_per_sample(const tiff_file &file, const tiff_entry &entry, tiff_info *info)
{
    const std::int32_t count = entry.count;
    info->samples_per_pixel = count;
    if (count > 4) {
        return refuse_with(file, VORNELFOCUS_TIFF_TOO_MANY_COLORS, msg_too_many_colors, count);
    }
    if (tiff_type_size(entry.type) != 2) {
        return refuse_with(file, VORNELFOCUS_TIFF_BITS_NOT_SHORT, msg_bits_not_short, entry.type);
    }
    // Two values or fewer (2 x count at most 4) lie in the value field, more
    // (3 or 4) at its offset. All are read before any is compared, so a file
    // that does not hold them all is refused as outside, whatever they say.
    std::uint16_t values[4] = {load_u16(entry.value_field), load_u16(entry.value_field + 2), 0, 0};
    if (count > 2) {
        const std::uint64_t at = value_offset(entry);
        for (std::int32_t j = 0; j < count; ++j) {
            if (!u16_at(file, at + 2 * static_cast<std::uint64_t>(j), &values[j])) {
                return refuse(file, VORNELFOCUS_TIFF_OUTSIDE, msg_outside);
            }
        }
    }
    for (std::int32_t j = 0; j + 1 < count; ++j) {
        if (values[j] != values[j + 1]) {
            return refuse(file, VORNELFOCUS_TIFF_BIT_SIZES_DIFFER, msg_bit_sizes_differ);
        }
    }
    info->bits_per_sample = values[0];
    return true;
}

// StripOffsets: the first strip's offset. A count below 1 sets nothing, so
// an earlier StripOffsets entry, if any, still counts.
bool read_strip_offsets(const tiff_file &file, const tiff_entry &entry, pixel_location *location)
{
    const std::int32_t count = entry.count;
    if (entry.type != type_short && entry.type != type_long) {
        return refuse(file, VORNELFOCUS_TIFF_STRIP_FORMAT, msg_strip_format);
    }
    if (count < 1) {
        return true;
    }
    std::uint32_t first = 0;
    if (count == 1) {
        first = static_cast<std::uint32_t>(single_value(entry));
    } else if (entry.type == type_short && count == 2) {
        // Two SHORT offsets in the value field: the first strip's.
        first = load_u16(entry.value_field);
    } else if (entry.type == type_short) {
        std::uint16_t offset = 0;
        if (!u16_at(file, value_offset(entry), &offset)) {
            return refuse(file, VORNELFOCUS_TIFF_OUTSIDE, msg_outside);
        }
        first = offset;
    } else if (!u32_at(file, value_offset(entry), &first)) {
        return refuse(file, VORNELFOCUS_TIFF_OUTSIDE, msg_outside);
    }
    location->strip_offset = first;
    location->known = true;
    return true;
}

// The directory pass: true when the file is accepted. A refusal has written
// its message.
bool read_directory(const tiff_file &file, tiff_info *info, pixel_location *location)
{
    if (file.data == nullptr) {
        return refuse(file, VORNELFOCUS_TIFF_NOT_TIFF, msg_not_tiff);
    }
    std::uint16_t magic = 0;
    if (!u16_at(file, 2, &magic)) {
        return refuse(file, VORNELFOCUS_TIFF_OUTSIDE, msg_outside);
    }
    if (magic != 42) {
        return refuse(file, VORNELFOCUS_TIFF_NOT_TIFF, msg_not_tiff);
    }
    std::uint32_t directory = 0;
    std::uint16_t entries = 0;
    if (!u32_at(file, 4, &directory) || !u16_at(file, directory, &entries)) {
        return refuse(file, VORNELFOCUS_TIFF_OUTSIDE, msg_outside);
    }
    for (std::uint64_t i = 0; i < entries; ++i) {
        tiff_entry entry;
        if (!entry_at(file, std::uint64_t{directory} + 2 + entry_bytes * i, &entry)) {
            return refuse(file, VORNELFOCUS_TIFF_OUTSIDE, msg_outside);
        }
        const std::int32_t value = single_value(entry);
        bool accepted = true;
        switch (entry.tag) {
        case tag_image_width:
            info->image_width = value;
            break;
        case tag_image_length:
            info->image_length = value;
            break;
        case tag_bits_per_sample:
            accepted = read_bits_per_sample(file, entry, info);
            break;
        case tag_compression:
            accepted = value == 1 || refuse(file, VORNELFOCUS_TIFF_COMPRESSED, msg_compressed);
            break;
        case tag_photometric:
            accepted =
                value == 2 || value == 1 || refuse(file, VORNELFOCUS_TIFF_NOT_RGB, msg_not_rgb);
            break;
        case tag_strip_offsets:
            accepted = read_strip_offsets(file, entry, location);
            break;
        case tag_planar_configuration:
            accepted = value == 1 || refuse(file, VORNELFOCUS_TIFF_PLANES, msg_planes);
            break;
        default:
            // SamplesPerPixel, RowsPerStrip, StripByteCounts and the rest are
            // passed over: the pixels are found through StripOffsets alone.
            break;
        }
        if (!accepted) {
            return false;
        }
    }
    return true;
}

// The rows an accepted directory gives a scan with room rows free: true,
// with *rows set, when they can be read; a file with rows but no
// StripOffsets or no width, or whose rows lie outside it, is refused. Only
// the rows the scan has room for are checked, and for a bounded file all of
// them must lie inside it before any is read (an offset near 2^32 would
// otherwise point far past the file, and wrap on a 32-bit target).
bool plan_rows(const tiff_file &file, const tiff_info &info, const pixel_location &location,
               int room, std::int32_t *rows)
{
    const std::int32_t length = info.image_length;
    const std::int32_t width = info.image_width;
    *rows = 0;
    if (length < 1) {
        return true;
    }
    if (!location.known) {
        return refuse(file, VORNELFOCUS_TIFF_NO_STRIP_OFFSET, msg_no_strip_offset);
    }
    if (width < 1) {
        return refuse(file, VORNELFOCUS_TIFF_NO_WIDTH, msg_no_width);
    }
    const std::int32_t wanted = length < room ? length : room;
    const std::uint64_t row_bytes = tiff_pixel_bytes * static_cast<std::uint64_t>(width);
    if (wanted > 0 &&
        !holds(file, location.strip_offset, static_cast<std::uint64_t>(wanted) * row_bytes)) {
        return refuse(file, VORNELFOCUS_TIFF_OUTSIDE, msg_outside);
    }
    *rows = wanted;
    return true;
}

// Resamples the file's rows into the scan image: only the rows the scan
// still has room for are read, and the pointer to the first of them is
// formed only when there is one to read.
void load_rows(unsigned char *scan_image, int new_scan, const tiff_file &file,
               const tiff_info &info, const pixel_location &location, tiff_read_result *result)
{
    const int room = new_scan == 1 ? scan_max_rows : scan_rows_free(scan_image);
    std::int32_t rows = 0;
    if (!plan_rows(file, info, location, room, &rows)) {
        return;
    }
    if (new_scan == 1) {
        start_scan_image(scan_image);
    }
    if (rows > 0) {
        const std::int32_t width = info.image_width;
        append_resampled_rows(
            scan_image, file.data + location.strip_offset, tiff_pixel_bytes,
            static_cast<std::size_t>(tiff_pixel_bytes * static_cast<std::uint64_t>(width)), width,
            rows);
    }
    result->rows_offered = info.image_length > 0 ? info.image_length : 0;
    result->rows_stored = rows;
}

// The record is taken from the heap, one request per file, and a refused
// request skips the file without a word: hosts and the heap seam's tests
// count on exactly that request, so it stays there rather than on the stack.
tiff_read_result read_tiff_file(unsigned char *scan_image, int new_scan, tiff_file file)
{
    tiff_read_result result{VORNELFOCUS_TIFF_ACCEPTED, 0, 0, false};
    int value = 0;
    file.refusal = &result.refusal;
    file.refusal_value = &value;
    tiff_info *info = new_tiff_info();
    if (info == nullptr) {
        result.skipped = true; // no memory for the record: the file is skipped without a word
        return result;
    }
    pixel_location location{false, 0};
    if (read_directory(file, info, &location)) {
        load_rows(scan_image, new_scan, file, *info, location, &result);
    }
    heap_release(info);
    return result;
}

} // namespace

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

bool describe_tiff(const unsigned char *tiff, std::size_t size, tiff_layout *layout)
{
    layout->info = tiff_info{0, 0, 0, 0};
    pixel_location location{false, 0};
    int refusal = 0;
    int value = 0;
    const bool accepted = read_directory(tiff_file{tiff, true, size, false, &refusal, &value},
                                         &layout->info, &location);
    layout->has_strip = location.known;
    layout->strip_offset = location.strip_offset;
    return accepted;
}

tiff_check_result check_tiff(const unsigned char *tiff, std::size_t size)
{
    tiff_check_result result{};
    const tiff_file file{tiff, true, size, true, &result.refusal, &result.refusal_value};
    pixel_location location{false, 0};
    if (read_directory(file, &result.info, &location) &&
        plan_rows(file, result.info, location, scan_max_rows, &result.rows) && location.known) {
        result.first_row_offset = location.strip_offset;
    }
    return result;
}

void tiff_refusal_message(int refusal, int value, char *text, std::size_t capacity)
{
    const char *message = "";
    switch (refusal) {
    case VORNELFOCUS_TIFF_NOT_TIFF:
        message = msg_not_tiff;
        break;
    case VORNELFOCUS_TIFF_TOO_MANY_COLORS:
        message = msg_too_many_colors;
        break;
    case VORNELFOCUS_TIFF_BITS_NOT_SHORT:
        message = msg_bits_not_short;
        break;
    case VORNELFOCUS_TIFF_BIT_SIZES_DIFFER:
        message = msg_bit_sizes_differ;
        break;
    case VORNELFOCUS_TIFF_COMPRESSED:
        message = msg_compressed;
        break;
    case VORNELFOCUS_TIFF_NOT_RGB:
        message = msg_not_rgb;
        break;
    case VORNELFOCUS_TIFF_STRIP_FORMAT:
        message = msg_strip_format;
        break;
    case VORNELFOCUS_TIFF_PLANES:
        message = msg_planes;
        break;
    case VORNELFOCUS_TIFF_NO_STRIP_OFFSET:
        message = msg_no_strip_offset;
        break;
    case VORNELFOCUS_TIFF_NO_WIDTH:
        message = msg_no_width;
        break;
    case VORNELFOCUS_TIFF_OUTSIDE:
        message = msg_outside;
        break;
    default:
        break;
    }
    // The two messages with a number are formatted as error_write_int
    // formats them; the others hold no conversion and pass unchanged.
    if (refusal == VORNELFOCUS_TIFF_TOO_MANY_COLORS || refusal == VORNELFOCUS_TIFF_BITS_NOT_SHORT) {
        std::snprintf(text, capacity, message, value);
    } else {
        std::snprintf(text, capacity, "%s", message);
    }
}

tiff_read_result read_tiff(unsigned char *scan_image, int new_scan, const unsigned char *tiff)
{
    return read_tiff_file(scan_image, new_scan, tiff_file{tiff, false, 0, false, nullptr, nullptr});
}

tiff_read_result read_tiff_sized(unsigned char *scan_image, int new_scan, const unsigned char *tiff,
                                 std::size_t size)
{
    return read_tiff_file(scan_image, new_scan,
                          tiff_file{tiff, true, size, false, nullptr, nullptr});
}

} // namespace vornelfocus

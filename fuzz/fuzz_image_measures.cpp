// f_set_pos_cal and cal_fpal on 48-bit images whose header fields the input
// chooses (widths and heights of every sign and size, biSize odd or below
// 40) and whose pixel block holds exactly what the header says, so that the
// sanitizers see any read beyond it. Sizes are capped so a run stays
// affordable: most runs get a small block, where what is checked does not
// depend on the size, and the runs that ask for it (the width's mode byte)
// a large one. The pixels repeat the rest of the input.
#include "fuzz_input.h"

#include "scan/band_scoring.h"
#include "platform/bytes.h"
#include "platform/platform.h"
#include "vornelfocus.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace fuzz_support;

namespace {

using vornelfocus::header_size;

constexpr std::size_t small_pixel_bytes = std::size_t{1} << 13;
constexpr std::size_t large_pixel_bytes = std::size_t{1} << 18;
// The working buffer has an entry a column, which the library fills
// however few rows there are: widths past these cost the most.
constexpr std::int32_t small_widest_fpal = 1 << 12;
constexpr std::int32_t large_widest_fpal = 1 << 18;

// The width's mode byte: bits 0-1 how the width is picked, bits 5-7 all
// set for the large block (one run in eight).
std::int32_t pick_width(input &in, std::size_t *most_pixel_bytes)
{
    static const std::int32_t unusual[] = {0,   -1,  INT_MIN, 1,    2,    3,    255,
                                           256, 257, 1000,    5504, 8191, 8192, INT_MAX};
    const std::uint8_t mode = in.u8();
    *most_pixel_bytes = (mode & 0xE0) == 0xE0 ? large_pixel_bytes : small_pixel_bytes;
    switch (mode % 4) {
    case 0:
        return unusual[in.u8() % (sizeof unusual / sizeof unusual[0])];
    case 1:
        return in.i32();
    case 2:
        return 256 + in.u16() % 2000;
    default:
        return in.u8();
    }
}

std::int32_t pick_height(input &in)
{
    static const std::int32_t unusual[] = {0,   -1,  INT_MIN, 1,   99,  100, 101,
                                           191, 192, 193,     200, 640, 768, INT_MAX};
    switch (in.u8() % 3) {
    case 0:
        return unusual[in.u8() % (sizeof unusual / sizeof unusual[0])];
    case 1:
        return in.i32();
    default:
        return in.u16() % 1200;
    }
}

std::uint32_t pick_pixel_offset(input &in)
{
    switch (in.u8() % 3) {
    case 0:
        return static_cast<std::uint32_t>(header_size);
    case 1:
        return static_cast<std::uint32_t>(header_size) + in.u8(); // odd offsets included
    default:
        return in.u16() % 4096; // below 40 the pixels overlap the header
    }
}

void put_header(unsigned char *block, std::uint32_t pixel_offset, std::int32_t width,
                std::int32_t height)
{
    std::memset(block, 0, header_size);
    std::memcpy(block + vornelfocus::offset_bi_size, &pixel_offset, 4);
    std::memcpy(block + vornelfocus::offset_bi_width, &width, 4);
    std::memcpy(block + vornelfocus::offset_bi_height, &height, 4);
    const std::uint16_t bits = 48;
    std::memcpy(block + vornelfocus::offset_bi_bit_count, &bits, 2);
}

const vornelfocus_image_header *as_image(const unsigned char *block)
{
    return reinterpret_cast<const vornelfocus_image_header *>(block);
}

// FNV-1a over 8-byte words (then the last bytes): the block is hashed
// before and after each call, and bytewise that would be most of a run.
std::uint64_t hash(const unsigned char *p, std::size_t size)
{
    std::uint64_t h = 1469598103934665603ULL;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        h = (h ^ word) * 1099511628211ULL;
    }
    for (; i < size; ++i) {
        h = (h ^ p[i]) * 1099511628211ULL;
    }
    return h;
}

// The start line of band k of an image of height lines.
int band_start(std::int32_t height, int k)
{
    const double step = static_cast<double>(height) * (1.0 / 112.0);
    const double base = step * 16.0;
    return static_cast<int>(static_cast<double>(k) * step + base);
}

void check_focus_line(const input &pattern_source, std::size_t most_pixel_bytes, std::int32_t width,
                      std::int32_t height)
{
    // Pixels at a fixed 40 bytes, height rows of width pixels behind them.
    std::size_t pixel_bytes = 0;
    if (height >= vornelfocus::fewest_scan_rows && width >= 1) {
        const std::size_t row_bytes = 6 * static_cast<std::size_t>(width);
        if (row_bytes > most_pixel_bytes / static_cast<std::size_t>(height)) {
            width =
                static_cast<std::int32_t>(most_pixel_bytes / static_cast<std::size_t>(height) / 6);
        }
        pixel_bytes = 6 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    const std::size_t size = header_size + pixel_bytes;
    const std::unique_ptr<unsigned char[]> block(new unsigned char[size]);
    fill_repeating(block.get() + header_size, pixel_bytes, pattern_source.rest(),
                   pattern_source.rest_size());
    put_header(block.get(), 0xFFFFFFFFu, width, height);
    const std::uint64_t before = hash(block.get(), size);

    const long long requests = vornelfocus::heap_request_count();
    const int line = f_set_pos_cal(as_image(block.get()));
    FUZZ_CHECK(vornelfocus::heap_request_count() == requests);
    FUZZ_CHECK(hash(block.get(), size) == before);
    if (height < vornelfocus::fewest_scan_rows) {
        FUZZ_CHECK(line == VORNELFOCUS_TOO_SMALL);
        return;
    }
    if (width < 1) {
        FUZZ_CHECK(line == band_start(height, 39));
        return;
    }
    bool a_band_start = false;
    for (int k = 1; k <= 78; ++k) {
        a_band_start = a_band_start || line == band_start(height, k);
    }
    FUZZ_CHECK(a_band_start);
    FUZZ_CHECK(line >= 0 && line < height);
}

void check_focus_value(const input &pattern_source, std::size_t most_pixel_bytes,
                       std::int32_t width, std::int32_t height, std::uint32_t pixel_offset,
                       int span_level)
{
    const std::int32_t widest_fpal =
        most_pixel_bytes == large_pixel_bytes ? large_widest_fpal : small_widest_fpal;
    if (width > widest_fpal) {
        width %= widest_fpal;
    }
    std::int32_t rows = height <= 0 ? 0 : (height < 100 ? height : 100);
    if (width > 0 && rows > 0) {
        const std::size_t row_bytes = 6 * static_cast<std::size_t>(width);
        if (row_bytes * static_cast<std::size_t>(rows) > most_pixel_bytes) {
            rows = static_cast<std::int32_t>(most_pixel_bytes / row_bytes);
            height = rows;
        }
    }
    const std::size_t pixel_bytes =
        width > 0 ? 6 * static_cast<std::size_t>(width) * static_cast<std::size_t>(rows) : 0;
    const std::size_t end = pixel_offset + pixel_bytes;
    const std::size_t size = end > header_size ? end : header_size;
    const std::unique_ptr<unsigned char[]> block(new unsigned char[size]);
    fill_repeating(block.get(), size, pattern_source.rest(), pattern_source.rest_size());
    put_header(block.get(), pixel_offset, width, height);
    const std::uint64_t before = hash(block.get(), size);

    const long long requests = vornelfocus::heap_request_count();
    const long long live = vornelfocus::heap_live_blocks();
    const int value = cal_fpal(span_level, as_image(block.get()));
    FUZZ_CHECK(vornelfocus::heap_live_blocks() == live);
    FUZZ_CHECK(hash(block.get(), size) == before);
    if (width < 0) {
        FUZZ_CHECK(value == VORNELFOCUS_NO_MEMORY);
        return;
    }
    FUZZ_CHECK(vornelfocus::heap_request_count() == requests + 1);
    if (width < 256) {
        FUZZ_CHECK(value == VORNELFOCUS_TOO_SMALL);
        return;
    }
    FUZZ_CHECK(value >= 0 && value <= 655350);
    if (height > 100) {
        // Rows after the 100th are never read: a taller header changes nothing.
        put_header(block.get(), pixel_offset, width, INT_MAX);
        if (pixel_offset < vornelfocus::offset_bi_height + 4) {
            // The pixels overlap the height field: it is part of the image.
            return;
        }
        FUZZ_CHECK(cal_fpal(span_level, as_image(block.get())) == value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    input in(data, size);
    std::size_t most_pixel_bytes = 0;
    const std::int32_t width = pick_width(in, &most_pixel_bytes);
    const std::int32_t height = pick_height(in);
    const std::uint32_t pixel_offset = pick_pixel_offset(in);
    const int span_level = in.i32();
    check_focus_line(in, most_pixel_bytes, width, height);
    check_focus_value(in, most_pixel_bytes, width, height, pixel_offset, span_level);
    return 0;
}

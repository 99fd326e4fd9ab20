// f_set_pos_cal and cal_fpal on 48-bit images whose header fields the input
// chooses (widths and heights of every sign and size, biSize odd or below
// 40) and whose pixel block holds exactly what the header says, so that the
// sanitizers see any read beyond it. Sizes are capped so a run stays
// affordable; the pixels repeat the rest of the input.
#include "fuzz_input.h"

#include "platform.h"
#include "vornelfocus.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace fuzz_support;

namespace {

constexpr std::size_t most_pixel_bytes = std::size_t{1} << 20;
constexpr std::int32_t widest_fpal = 1 << 18;

std::int32_t pick_width(input &in)
{
    static const std::int32_t unusual[] = {0,   -1,  INT_MIN, 1,    2,    3,    255,
                                           256, 257, 1000,    5504, 8191, 8192, INT_MAX};
    switch (in.u8() % 4) {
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
        return 40;
    case 1:
        return 40 + in.u8(); // odd offsets included
    default:
        return in.u16() % 4096; // below 40 the pixels overlap the header
    }
}

void put_header(unsigned char *block, std::uint32_t pixel_offset, std::int32_t width,
                std::int32_t height)
{
    std::memset(block, 0, 40);
    std::memcpy(block + 0, &pixel_offset, 4);
    std::memcpy(block + 4, &width, 4);
    std::memcpy(block + 8, &height, 4);
    const std::uint16_t bits = 48;
    std::memcpy(block + 14, &bits, 2);
}

const vornelfocus_image_header *as_image(const unsigned char *block)
{
    return reinterpret_cast<const vornelfocus_image_header *>(block);
}

std::uint64_t hash(const unsigned char *p, std::size_t size)
{
    std::uint64_t h = 1469598103934665603ULL;
    for (std::size_t i = 0; i < size; ++i) {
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

void check_focus_line(const input &pattern_source, std::int32_t width, std::int32_t height)
{
    // Pixels at a fixed 40 bytes, height rows of width pixels behind them.
    std::size_t pixel_bytes = 0;
    if (height >= 192 && width >= 1) {
        const std::size_t row_bytes = 6 * static_cast<std::size_t>(width);
        if (row_bytes > most_pixel_bytes / static_cast<std::size_t>(height)) {
            width =
                static_cast<std::int32_t>(most_pixel_bytes / static_cast<std::size_t>(height) / 6);
        }
        pixel_bytes = 6 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    const std::size_t size = 40 + pixel_bytes;
    const std::unique_ptr<unsigned char[]> block(new unsigned char[size]);
    fill_repeating(block.get() + 40, pixel_bytes, pattern_source.rest(),
                   pattern_source.rest_size());
    put_header(block.get(), 0xFFFFFFFFu, width, height);
    const std::uint64_t before = hash(block.get(), size);

    const long long requests = vornelfocus::heap_request_count();
    const int line = f_set_pos_cal(as_image(block.get()));
    FUZZ_CHECK(vornelfocus::heap_request_count() == requests);
    FUZZ_CHECK(hash(block.get(), size) == before);
    if (height < 192) {
        FUZZ_CHECK(line == -10);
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

void check_focus_value(const input &pattern_source, std::int32_t width, std::int32_t height,
                       std::uint32_t pixel_offset, int span_level)
{
    if (width > widest_fpal) {
        width %= widest_fpal; // the working buffer has width entries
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
    const std::size_t size = end > 40 ? end : 40;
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
        FUZZ_CHECK(value == -1);
        return;
    }
    FUZZ_CHECK(vornelfocus::heap_request_count() == requests + 1);
    if (width < 256) {
        FUZZ_CHECK(value == -10);
        return;
    }
    FUZZ_CHECK(value >= 0 && value <= 655350);
    if (height > 100) {
        // Rows after the 100th are never read: a taller header changes nothing.
        put_header(block.get(), pixel_offset, width, INT_MAX);
        if (pixel_offset < 12) {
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
    const std::int32_t width = pick_width(in);
    const std::int32_t height = pick_height(in);
    const std::uint32_t pixel_offset = pick_pixel_offset(in);
    const int span_level = in.i32();
    check_focus_line(in, width, height);
    check_focus_value(in, width, height, pixel_offset, span_level);
    return 0;
}

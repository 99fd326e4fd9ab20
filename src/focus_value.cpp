// cal_fpal: the focus value of one capture.
#include "vornelfocus.h"

#include "bytes.h"
#include "platform.h"

#include <cstddef>
#include <cstdint>

using namespace vornelfocus;

namespace {

constexpr int narrowest_image = 256;
constexpr int most_rows_used = 100;

// Adds the green samples of rows rows, in memory order, to sums.
void sum_green_columns(const unsigned char *pixels, std::size_t width, int rows,
                       std::uint32_t *sums)
{
    const std::size_t row_bytes = width * 6;
    for (int r = 0; r < rows; ++r) {
        const unsigned char *green = pixels + row_bytes * static_cast<std::size_t>(r) + 2;
        for (std::size_t x = 0; x < width; ++x) {
            sums[x] += load_u16(green + 6 * x);
        }
    }
}

} // namespace

extern "C" VORNELFOCUS_API int VORNELFOCUS_CALL cal_fpal(int span_level,
                                                         const vornelfocus_image_header *image)
{
    if (image == nullptr) {
        return -10;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(image);
    const std::int32_t width = load_i32(bytes + offset_bi_width);
    const std::int32_t height = load_i32(bytes + offset_bi_height);
    const std::uint32_t pixel_offset = load_u32(bytes + offset_bi_size);
    const int rows = height <= 0 ? 0 : (height < most_rows_used ? height : most_rows_used);

    // The buffer is requested before the width is looked at: a negative
    // width is a request for an impossible size, which fails on every target.
    if (width < 0) {
        return -1;
    }
    auto *column = static_cast<std::uint32_t *>(
        heap_allocate(static_cast<std::size_t>(width) * sizeof(std::uint32_t)));
    if (column == nullptr) {
        return -1;
    }
    if (width < narrowest_image) {
        heap_release(column);
        return -10;
    }
    const auto w = static_cast<std::size_t>(width);
    for (std::size_t x = 0; x < w; ++x) {
        column[x] = 0;
    }
    sum_green_columns(bytes + pixel_offset, w, rows, column);

    // Column means in tenths: (sum * 10.0) * (1.0 / rows), in that order.
    if (rows > 0) {
        const double reciprocal = 1.0 / static_cast<double>(rows);
        for (std::size_t x = 0; x < w; ++x) {
            const double tenths = static_cast<double>(column[x]) * 10.0;
            column[x] = static_cast<std::uint32_t>(tenths * reciprocal);
        }
    }

    // The first difference reaches one column into the left margin.
    const std::size_t margin = span_level <= 70 ? w / 10 : w / 3;
    std::uint64_t total = 0;
    for (std::size_t p = margin; p < w - margin; ++p) {
        const std::int64_t difference =
            static_cast<std::int64_t>(column[p]) - static_cast<std::int64_t>(column[p - 1]);
        total += static_cast<std::uint64_t>(difference < 0 ? -difference : difference);
    }
    const std::uint64_t count = w - 2 * margin;
    heap_release(column);
    return static_cast<int>(total / count);
}

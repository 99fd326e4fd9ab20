// cal_fpal: the focus value of one capture. The green sums themselves are
// the kernels' of green_sums.cpp.
#include "vornelfocus.h"

#include "platform/bytes.h"
#include "measures/capture_noise.h"
#include "measures/focus_value.h"
#include "measures/green_sums.h"
#include "platform/platform.h"

#include <cstddef>
#include <cstdint>

namespace vornelfocus {

namespace {

constexpr int widest_span_level = 70; // this or less: the middle four fifths

// Column means in tenths, (sum * 10.0) * (1.0 / rows) in that order,
// truncated. A sum is at most 6,553,500 and a mean at most 655,350, so both
// pass through signed 32-bit conversions unchanged, which vectorise.
void column_means(std::uint32_t *column, std::size_t columns, int rows)
{
    const double reciprocal = 1.0 / static_cast<double>(rows);
    for (std::size_t x = 0; x < columns; ++x) {
        const double tenths = static_cast<double>(static_cast<std::int32_t>(column[x])) * 10.0;
        column[x] = static_cast<std::uint32_t>(static_cast<std::int32_t>(tenths * reciprocal));
    }
}

// The report's figures, taken while the column sums are still sums.
void describe_capture(const unsigned char *pixels, std::size_t width, std::size_t first,
                      std::size_t used, int rows, const std::uint32_t *sums,
                      capture_figures *figures)
{
    std::uint64_t green = 0;
    for (std::size_t x = 0; x < used; ++x) {
        green += sums[x];
    }
    noise_estimate noise;
    estimate_capture_noise(pixels + 6 * first, 6 * width, used, rows, &noise);
    figures->rows = rows;
    figures->first_column = static_cast<int>(first);
    figures->last_column = static_cast<int>(first + used - 1);
    figures->green_sum = green;
    figures->samples = static_cast<std::uint64_t>(used) * static_cast<std::uint64_t>(rows);
    figures->looked_at = noise.looked_at;
    figures->clipped = noise.clipped;
    figures->noise_sigma = noise.sigma;
}

} // namespace

int measure_focus_value(int span_level, const unsigned char *bytes, capture_figures *figures)
{
    if (figures != nullptr) {
        *figures = capture_figures{0, -1, -1, 0, 0, 0, 0, 0.0};
    }
    if (bytes == nullptr) {
        return VORNELFOCUS_TOO_SMALL;
    }
    const std::int32_t width = load_i32(bytes + offset_bi_width);
    const std::int32_t height = load_i32(bytes + offset_bi_height);
    const std::uint32_t pixel_offset = load_u32(bytes + offset_bi_size);
    const int rows = height <= 0 ? 0 : (height < most_rows_used ? height : most_rows_used);

    // A negative width would be a request for an impossible size: -1 without
    // asking. Every other width asks for its buffer before the width is
    // checked, so a refused request answers -1 even for a narrow image; a
    // buffer the address space cannot hold (a width of 2^30 or more on a
    // 32-bit target) is a request the platform layer refuses.
    if (width < 0) {
        return VORNELFOCUS_NO_MEMORY;
    }
    auto *column = static_cast<std::uint32_t *>(
        heap_allocate_array(static_cast<std::size_t>(width), sizeof(std::uint32_t)));
    if (column == nullptr) {
        return VORNELFOCUS_NO_MEMORY;
    }
    if (width < narrowest_image) {
        heap_release(column);
        return VORNELFOCUS_TOO_SMALL;
    }
    // With no row read every column mean is 0, and so is the value. None of
    // the buffer is touched: a 40-byte header alone may claim 2^31 - 1
    // columns, whose 8 GiB a 64-bit heap grants without backing them until
    // they are written.
    if (rows == 0) {
        heap_release(column);
        return 0;
    }
    const auto w = static_cast<std::size_t>(width);

    // Only the means of columns m - 1 ... w - m - 1 enter a difference (the
    // first difference reaches one column into the left margin), so only
    // those columns are summed, and only their entries are written.
    const std::size_t margin = span_level <= widest_span_level ? w / 10 : w / 3;
    const std::size_t first = margin - 1;
    const std::size_t used = w - margin - first;
    const unsigned char *pixels = bytes + pixel_offset;
    sum_green_columns(pixels + 6 * first, 6 * w, used, rows, column + first);
    if (figures != nullptr) {
        describe_capture(pixels, w, first, used, rows, column + first, figures);
    }
    column_means(column + first, used, rows);

    std::uint64_t total = 0;
    for (std::size_t p = margin; p < w - margin; ++p) {
        const std::int32_t difference =
            static_cast<std::int32_t>(column[p]) - static_cast<std::int32_t>(column[p - 1]);
        total += static_cast<std::uint32_t>(difference < 0 ? -difference : difference);
    }
    const std::uint64_t count = w - 2 * margin;
    heap_release(column);
    return static_cast<int>(total / count);
}

} // namespace vornelfocus

using namespace vornelfocus;

extern "C" {

VORNELFOCUS_API int VORNELFOCUS_CALL cal_fpal(int span_level, const vornelfocus_image_header *image)
{
    return measure_focus_value(span_level, reinterpret_cast<const unsigned char *>(image), nullptr);
}

} // extern "C"

/*
 * Adds up the bytes a computation has to load, with as little other work as possible, so that its
 * time can serve as a lower bound. The four functions are independent and keep no state between
 * calls. None of them checks a pointer or a size, so the caller must pass buffers that hold
 * everything that is read.
 */
#include "floors.h"

#include "platform/bytes.h"
#include "scan/scan_rows.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace floors {

std::uint64_t read_chosen_pixels(const unsigned char *lines, std::size_t pixel_stride, int width,
                                 int line_count)
{
    std::size_t offset[256];
    for (int i = 0; i < 256; ++i) {
        // Rounding down gives, at width 2000, pixel 7 for i = 1 and pixel 1991 for i = 255. The
        // offsets are worked out once here, so the line loop only loads.
        offset[i] = static_cast<std::size_t>((static_cast<long long>(i) * (width - 1)) / 256) *
                    pixel_stride;
    }
    const std::size_t line_stride = pixel_stride * static_cast<std::size_t>(width);
    std::uint64_t sum = 0;
    for (int j = 0; j < line_count; ++j) {
        const unsigned char *line = lines + line_stride * static_cast<std::size_t>(j);
        for (int i = 0; i < 256; ++i) {
            std::uint32_t a;
            std::uint16_t b;
            // Four bytes and then two cover three 16-bit samples in two loads. With 8 bytes a
            // pixel the fourth sample is stepped over unread.
            std::memcpy(&a, line + offset[i], 4);
            std::memcpy(&b, line + offset[i] + 4, 2);
            sum += a ^ b;
        }
    }
    return sum;
}

std::uint64_t read_band_lines(const unsigned char *image)
{
    const std::int32_t height = vornelfocus::load_i32(image + vornelfocus::offset_bi_height);
    const double step = static_cast<double>(height) * (1.0 / 112.0);
    std::uint64_t sum = 0;
    for (int k = 0; k < 80; ++k) {
        const int line = static_cast<int>(static_cast<double>(k) * step + step * 16.0);
        const unsigned char *green = image + vornelfocus::header_size +
                                     vornelfocus::scan_row_bytes * static_cast<std::size_t>(line) +
                                     2;
        for (int x = 84; x <= 170; ++x) {
            std::uint16_t g;
            std::memcpy(&g, green + 6 * x, 2);
            sum += g;
        }
    }
    return sum;
}

std::uint64_t read_stream(const unsigned char *bytes, std::size_t size)
{
    // Four independent sums, so neither an addition chain nor the loop
    // bounds the rate: only the loads do.
    std::size_t i = 0;
    std::uint64_t sum = 0;
#if defined(__SSE2__)
    __m128i s0 = _mm_setzero_si128();
    __m128i s1 = s0;
    __m128i s2 = s0;
    __m128i s3 = s0;
    for (; i + 64 <= size; i += 64) {
        const auto *p = reinterpret_cast<const __m128i *>(bytes + i);
        s0 = _mm_add_epi64(s0, _mm_loadu_si128(p));
        s1 = _mm_add_epi64(s1, _mm_loadu_si128(p + 1));
        s2 = _mm_add_epi64(s2, _mm_loadu_si128(p + 2));
        s3 = _mm_add_epi64(s3, _mm_loadu_si128(p + 3));
    }
    alignas(16) std::uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes),
                    _mm_add_epi64(_mm_add_epi64(s0, s1), _mm_add_epi64(s2, s3)));
    sum = lanes[0] + lanes[1];
#else
    std::uint64_t sums[4] = {0, 0, 0, 0};
    for (; i + 32 <= size; i += 32) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i + 8 * k, 8);
            sums[k] += word;
        }
    }
    sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
#endif
    // The tail is added byte by byte, not as words, so the two builds can return different sums:
    // of 40 bytes the SSE2 loop takes none, the other takes 32.
    for (; i < size; ++i) {
        sum += bytes[i];
    }
    return sum;
}

std::uint64_t read_peak_arguments(const int samples[10])
{
    std::uint64_t sum = 0;
    for (int i = 0; i < 10; ++i) {
        // The cast keeps the sum unsigned: -1 adds 4294967295.
        sum += static_cast<std::uint32_t>(samples[i]);
    }
    return sum;
}

} // namespace floors

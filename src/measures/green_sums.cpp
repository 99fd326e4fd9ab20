// The green-sum kernels of cal_fpal and their choice at run time.
#include "measures/green_sums.h"

#include "measures/vector_intrinsics.h"
#include "platform/bytes.h"

#include <cstddef>
#include <cstdint>

namespace vornelfocus {

namespace {

// The green samples are summed a block of columns at a time over all used
// rows, four rows at a time: the block's partial sums stay in the first
// level cache while the rows stream past, and each stretch of a row is read
// in memory order. Every sum is an exact integer, so neither the order of
// the additions nor the kernel changes a bit of the result.
constexpr int rows_per_step = 4;

// Portable: every sample of the block is summed (a contiguous loop that
// compilers vectorise), and the greens are taken out at the end.
constexpr std::size_t portable_block_pixels = 1024;
constexpr std::size_t vector_block_pixels = 2048;

void sum_green_block_portable(const unsigned char *first, std::size_t row_bytes, int rows,
                              std::size_t pixel_count, std::uint32_t *sums)
{
    std::uint32_t samples[portable_block_pixels * 3];
    const std::size_t count = 3 * pixel_count;
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = 0;
    }
    int r = 0;
    for (; r + rows_per_step <= rows; r += rows_per_step) {
        const unsigned char *a = first + row_bytes * static_cast<std::size_t>(r);
        const unsigned char *b = a + row_bytes;
        const unsigned char *c = b + row_bytes;
        const unsigned char *d = c + row_bytes;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t ab =
                static_cast<std::uint32_t>(load_u16(a + 2 * i)) + load_u16(b + 2 * i);
            const std::uint32_t cd =
                static_cast<std::uint32_t>(load_u16(c + 2 * i)) + load_u16(d + 2 * i);
            samples[i] += ab + cd;
        }
    }
    for (; r < rows; ++r) {
        const unsigned char *a = first + row_bytes * static_cast<std::size_t>(r);
        for (std::size_t i = 0; i < count; ++i) {
            samples[i] += load_u16(a + 2 * i);
        }
    }
    for (std::size_t x = 0; x < pixel_count; ++x) {
        sums[x] = samples[3 * x + 1];
    }
}

#if defined(__SSE2__) || VORNELFOCUS_HAS_AVX2_KERNEL

// Adds up the green samples of pixels first_pixel ... pixel_count - 1 of
// rows rows, one column at a time (the few pixels no vector covers).
void sum_green_tail(const unsigned char *pixels, std::size_t row_bytes, int rows,
                    std::size_t first_pixel, std::size_t pixel_count, std::uint32_t *sums)
{
    for (std::size_t x = first_pixel; x < pixel_count; ++x) {
        std::uint32_t sum = 0;
        const unsigned char *green = pixels + 6 * x + 2;
        for (int r = 0; r < rows; ++r) {
            sum += load_u16(green + row_bytes * static_cast<std::size_t>(r));
        }
        sums[x] = sum;
    }
}

// The vector kernels. Eight pixels are 48 bytes, twelve little-endian
// 32-bit words w0 ... w11, and their greens lie in the high half of w0, the
// low half of w2, the high half of w3, the low half of w5, and so on: the
// pattern repeats every three words, and every third word holds none.
// pmaddwd with a 0/1 weight per half picks the green of each word (0 where
// there is none) as a 32-bit lane. It multiplies signed halves, so every
// sample is first offset by -32768 (xor 0x8000); the lanes then hold
// sum(green - 32768), and adding 32768 * rows modulo 2^32 gives the exact
// sum back (it is below 2^23).
constexpr std::size_t block_words = vector_block_pixels / 2 * 3;

// Weight of half h (0 low, 1 high) of word w: 1 where that half is a green.
constexpr short green_weight(std::size_t w, int h)
{
    return static_cast<short>((w % 3 == 0 && h == 1) || (w % 3 == 2 && h == 0) ? 1 : 0);
}

// The column sums out of the word lanes, for columns 0 ... vector_pixels - 1.
void take_green_words(const std::uint32_t *words, int rows, std::size_t vector_pixels,
                      std::uint32_t *sums)
{
    const std::uint32_t offset = 32768u * static_cast<std::uint32_t>(rows);
    for (std::size_t x = 0; x < vector_pixels; ++x) {
        sums[x] = words[(3 * x + 1) / 2] + offset;
    }
}

#endif

#if defined(__SSE2__)

inline __m128i weights_sse2(std::size_t first_word)
{
    return _mm_set_epi16(green_weight(first_word + 3, 1), green_weight(first_word + 3, 0),
                         green_weight(first_word + 2, 1), green_weight(first_word + 2, 0),
                         green_weight(first_word + 1, 1), green_weight(first_word + 1, 0),
                         green_weight(first_word, 1), green_weight(first_word, 0));
}

// total + the picked greens of the 16 bytes at p.
inline __m128i add_greens_sse2(__m128i total, const unsigned char *p, __m128i weights)
{
    const __m128i offset = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return _mm_add_epi32(total, _mm_madd_epi16(_mm_xor_si128(v, offset), weights));
}

inline void add_to_words_sse2(std::uint32_t *words, __m128i value)
{
    auto *at = reinterpret_cast<__m128i *>(words);
    _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), value));
}

void sum_green_block_sse2(const unsigned char *first, std::size_t row_bytes, int rows,
                          std::size_t pixel_count, std::uint32_t *sums)
{
    const __m128i w0 = weights_sse2(0);
    const __m128i w1 = weights_sse2(4);
    const __m128i w2 = weights_sse2(8);
    std::uint32_t words[block_words];
    const std::size_t groups = pixel_count / 8; // 8 pixels, 48 bytes, 3 registers
    for (std::size_t i = 0; i < 12 * groups; ++i) {
        words[i] = 0;
    }
    int r = 0;
    for (; r + rows_per_step <= rows; r += rows_per_step) {
        const unsigned char *row = first + row_bytes * static_cast<std::size_t>(r);
        for (std::size_t g = 0; g < groups; ++g) {
            const unsigned char *a = row + 48 * g;
            const unsigned char *b = a + row_bytes;
            const unsigned char *c = b + row_bytes;
            const unsigned char *d = c + row_bytes;
            std::uint32_t *w = words + 12 * g;
            for (int k = 0; k < 3; ++k) {
                const __m128i weights = k == 0 ? w0 : (k == 1 ? w1 : w2);
                __m128i t = add_greens_sse2(_mm_setzero_si128(), a + 16 * k, weights);
                t = add_greens_sse2(t, b + 16 * k, weights);
                t = add_greens_sse2(t, c + 16 * k, weights);
                t = add_greens_sse2(t, d + 16 * k, weights);
                add_to_words_sse2(w + 4 * k, t);
            }
        }
    }
    for (; r < rows; ++r) {
        const unsigned char *row = first + row_bytes * static_cast<std::size_t>(r);
        for (std::size_t g = 0; g < groups; ++g) {
            std::uint32_t *w = words + 12 * g;
            add_to_words_sse2(w, add_greens_sse2(_mm_setzero_si128(), row + 48 * g, w0));
            add_to_words_sse2(w + 4, add_greens_sse2(_mm_setzero_si128(), row + 48 * g + 16, w1));
            add_to_words_sse2(w + 8, add_greens_sse2(_mm_setzero_si128(), row + 48 * g + 32, w2));
        }
    }
    take_green_words(words, rows, 8 * groups, sums);
    sum_green_tail(first, row_bytes, rows, 8 * groups, pixel_count, sums);
}

#endif

#if VORNELFOCUS_HAS_AVX2_KERNEL

// The same picks, 32 bytes at a time, on processors that have AVX2 (chosen
// at run time; the library is built for the baseline instruction set).
__attribute__((target("avx2"))) inline __m256i weights_avx2(std::size_t first_word)
{
    return _mm256_set_epi16(green_weight(first_word + 7, 1), green_weight(first_word + 7, 0),
                            green_weight(first_word + 6, 1), green_weight(first_word + 6, 0),
                            green_weight(first_word + 5, 1), green_weight(first_word + 5, 0),
                            green_weight(first_word + 4, 1), green_weight(first_word + 4, 0),
                            green_weight(first_word + 3, 1), green_weight(first_word + 3, 0),
                            green_weight(first_word + 2, 1), green_weight(first_word + 2, 0),
                            green_weight(first_word + 1, 1), green_weight(first_word + 1, 0),
                            green_weight(first_word, 1), green_weight(first_word, 0));
}

__attribute__((target("avx2"))) inline __m256i
add_greens_avx2(__m256i total, const unsigned char *p, __m256i weights)
{
    const __m256i offset = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    return _mm256_add_epi32(total, _mm256_madd_epi16(_mm256_xor_si256(v, offset), weights));
}

__attribute__((target("avx2"))) inline void add_to_words_avx2(std::uint32_t *words, __m256i value)
{
    auto *at = reinterpret_cast<__m256i *>(words);
    _mm256_storeu_si256(at, _mm256_add_epi32(_mm256_loadu_si256(at), value));
}

__attribute__((target("avx2"))) void sum_green_block_avx2(const unsigned char *first,
                                                          std::size_t row_bytes, int rows,
                                                          std::size_t pixel_count,
                                                          std::uint32_t *sums)
{
    const __m256i w0 = weights_avx2(0);
    const __m256i w1 = weights_avx2(8);
    const __m256i w2 = weights_avx2(16);
    std::uint32_t words[block_words];
    const std::size_t groups = pixel_count / 16; // 16 pixels, 96 bytes, 3 registers
    for (std::size_t i = 0; i < 24 * groups; ++i) {
        words[i] = 0;
    }
    int r = 0;
    for (; r + rows_per_step <= rows; r += rows_per_step) {
        const unsigned char *row = first + row_bytes * static_cast<std::size_t>(r);
        for (std::size_t g = 0; g < groups; ++g) {
            const unsigned char *a = row + 96 * g;
            const unsigned char *b = a + row_bytes;
            const unsigned char *c = b + row_bytes;
            const unsigned char *d = c + row_bytes;
            std::uint32_t *w = words + 24 * g;
            for (int k = 0; k < 3; ++k) {
                const __m256i weights = k == 0 ? w0 : (k == 1 ? w1 : w2);
                __m256i t = add_greens_avx2(_mm256_setzero_si256(), a + 32 * k, weights);
                t = add_greens_avx2(t, b + 32 * k, weights);
                t = add_greens_avx2(t, c + 32 * k, weights);
                t = add_greens_avx2(t, d + 32 * k, weights);
                add_to_words_avx2(w + 8 * k, t);
            }
        }
    }
    for (; r < rows; ++r) {
        const unsigned char *row = first + row_bytes * static_cast<std::size_t>(r);
        for (std::size_t g = 0; g < groups; ++g) {
            std::uint32_t *w = words + 24 * g;
            for (int k = 0; k < 3; ++k) {
                const __m256i weights = k == 0 ? w0 : (k == 1 ? w1 : w2);
                add_to_words_avx2(w + 8 * k, add_greens_avx2(_mm256_setzero_si256(),
                                                             row + 96 * g + 32 * k, weights));
            }
        }
    }
    _mm256_zeroupper();
    take_green_words(words, rows, 16 * groups, sums);
    sum_green_tail(first, row_bytes, rows, 16 * groups, pixel_count, sums);
}

#endif

green_sum_kernel g_forced_kernel = green_sum_kernel::automatic;

green_sum_kernel chosen_kernel()
{
    if (g_forced_kernel != green_sum_kernel::automatic &&
        green_sum_kernel_available(g_forced_kernel)) {
        return g_forced_kernel;
    }
    if (green_sum_kernel_available(green_sum_kernel::avx2)) {
        return green_sum_kernel::avx2;
    }
    if (green_sum_kernel_available(green_sum_kernel::sse2)) {
        return green_sum_kernel::sse2;
    }
    return green_sum_kernel::portable;
}

} // namespace

bool green_sum_kernel_available(green_sum_kernel kernel)
{
    switch (kernel) {
    case green_sum_kernel::portable:
        return true;
    case green_sum_kernel::sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case green_sum_kernel::avx2:
#if VORNELFOCUS_HAS_AVX2_KERNEL
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
#else
        return false;
#endif
    default:
        return false;
    }
}

void force_green_sum_kernel(green_sum_kernel kernel)
{
    g_forced_kernel = kernel;
}

void sum_green_columns(const unsigned char *pixels, std::size_t row_bytes, std::size_t columns,
                       int rows, std::uint32_t *sums)
{
    const green_sum_kernel kernel = chosen_kernel();
    const std::size_t block =
        kernel == green_sum_kernel::portable ? portable_block_pixels : vector_block_pixels;
    for (std::size_t x0 = 0; x0 < columns; x0 += block) {
        const std::size_t count = columns - x0 < block ? columns - x0 : block;
        const unsigned char *first = pixels + 6 * x0;
        switch (kernel) {
#if VORNELFOCUS_HAS_AVX2_KERNEL
        case green_sum_kernel::avx2:
            sum_green_block_avx2(first, row_bytes, rows, count, sums + x0);
            break;
#endif
#if defined(__SSE2__)
        case green_sum_kernel::sse2:
            sum_green_block_sse2(first, row_bytes, rows, count, sums + x0);
            break;
#endif
        default:
            sum_green_block_portable(first, row_bytes, rows, count, sums + x0);
            break;
        }
    }
}

} // namespace vornelfocus

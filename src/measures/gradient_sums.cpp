// The gradient kernels and their choice at run time.
#include "measures/gradient_sums.h"

#include "measures/gradient_noise.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if VORNELFOCUS_HAS_AVX2_KERNEL
#include <immintrin.h>
#endif
#if defined(__aarch64__)
#include <arm_neon.h>
#define VORNELFOCUS_HAS_NEON_KERNEL 1
#else
#define VORNELFOCUS_HAS_NEON_KERNEL 0
#endif

namespace vornelfocus {

namespace {

constexpr std::size_t block_side = gradient_block_side;

std::uint64_t square(std::int32_t v)
{
    return static_cast<std::uint64_t>(std::int64_t{v} * v);
}

// Pixels first ... end - 1 (all of one block), one at a time.
void add_pixels_portable(const column_responses &c, std::size_t first, std::size_t end,
                         std::uint64_t *energy, std::uint64_t *checker)
{
    std::uint64_t e = 0;
    std::uint64_t m = 0;
    for (std::size_t x = first; x < end; ++x) {
        const std::int32_t gx = c.smooth[x + 1] - c.smooth[x - 1];
        const std::int32_t gy = c.difference[x - 1] + 2 * c.difference[x] + c.difference[x + 1];
        const std::int32_t ck = c.second[x - 1] - 2 * c.second[x] + c.second[x + 1];
        e += square(gx) + square(gy);
        m += square(ck);
    }
    *energy += e;
    *checker += m;
}

#if defined(__SSE2__)

// |v| of four signed lanes (each above -2^31).
inline __m128i magnitude_sse2(__m128i v)
{
    const __m128i sign = _mm_srai_epi32(v, 31);
    return _mm_sub_epi32(_mm_xor_si128(v, sign), sign);
}

// The squares of four lanes below 2^32, added pairwise as two 64-bit lanes.
inline __m128i squares_sse2(__m128i v)
{
    const __m128i even = _mm_mul_epu32(v, v);
    const __m128i odd_lanes = _mm_srli_epi64(v, 32);
    return _mm_add_epi64(even, _mm_mul_epu32(odd_lanes, odd_lanes));
}

inline __m128i load4(const std::int32_t *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

std::uint64_t lanes_sse2(__m128i v)
{
    alignas(16) std::uint64_t lane[2];
    _mm_store_si128(reinterpret_cast<__m128i *>(lane), v);
    return lane[0] + lane[1];
}

void add_block_sse2(const column_responses &c, std::size_t first, std::uint64_t *energy,
                    std::uint64_t *checker)
{
    __m128i e = _mm_setzero_si128();
    __m128i m = _mm_setzero_si128();
    for (std::size_t x = first; x < first + block_side; x += 4) {
        const __m128i gx = _mm_sub_epi32(load4(c.smooth + x + 1), load4(c.smooth + x - 1));
        const __m128i d = load4(c.difference + x);
        const __m128i gy =
            _mm_add_epi32(_mm_add_epi32(load4(c.difference + x - 1), load4(c.difference + x + 1)),
                          _mm_add_epi32(d, d));
        const __m128i v = load4(c.second + x);
        const __m128i ck = _mm_sub_epi32(
            _mm_add_epi32(load4(c.second + x - 1), load4(c.second + x + 1)), _mm_add_epi32(v, v));
        e = _mm_add_epi64(e, squares_sse2(magnitude_sse2(gx)));
        e = _mm_add_epi64(e, squares_sse2(magnitude_sse2(gy)));
        m = _mm_add_epi64(m, squares_sse2(magnitude_sse2(ck)));
    }
    *energy += lanes_sse2(e);
    *checker += lanes_sse2(m);
}

#endif

#if VORNELFOCUS_HAS_AVX2_KERNEL

__attribute__((target("avx2"))) inline __m256i load8(const std::int32_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// The squares of eight signed lanes, added pairwise as four 64-bit lanes.
__attribute__((target("avx2"))) inline __m256i squares_avx2(__m256i v)
{
    const __m256i even = _mm256_mul_epi32(v, v);
    const __m256i odd_lanes = _mm256_srli_epi64(v, 32);
    return _mm256_add_epi64(even, _mm256_mul_epi32(odd_lanes, odd_lanes));
}

__attribute__((target("avx2"))) std::uint64_t lanes_avx2(__m256i v)
{
    alignas(32) std::uint64_t lane[4];
    _mm256_store_si256(reinterpret_cast<__m256i *>(lane), v);
    return (lane[0] + lane[1]) + (lane[2] + lane[3]);
}

__attribute__((target("avx2"))) void add_block_avx2(const column_responses &c, std::size_t first,
                                                    std::uint64_t *energy, std::uint64_t *checker)
{
    __m256i e = _mm256_setzero_si256();
    __m256i m = _mm256_setzero_si256();
    for (std::size_t x = first; x < first + block_side; x += 8) {
        const __m256i gx = _mm256_sub_epi32(load8(c.smooth + x + 1), load8(c.smooth + x - 1));
        const __m256i d = load8(c.difference + x);
        const __m256i gy = _mm256_add_epi32(
            _mm256_add_epi32(load8(c.difference + x - 1), load8(c.difference + x + 1)),
            _mm256_add_epi32(d, d));
        const __m256i v = load8(c.second + x);
        const __m256i ck =
            _mm256_sub_epi32(_mm256_add_epi32(load8(c.second + x - 1), load8(c.second + x + 1)),
                             _mm256_add_epi32(v, v));
        e = _mm256_add_epi64(e, squares_avx2(gx));
        e = _mm256_add_epi64(e, squares_avx2(gy));
        m = _mm256_add_epi64(m, squares_avx2(ck));
    }
    *energy += lanes_avx2(e);
    *checker += lanes_avx2(m);
}

#endif

#if VORNELFOCUS_HAS_NEON_KERNEL

void add_block_neon(const column_responses &c, std::size_t first, std::uint64_t *energy,
                    std::uint64_t *checker)
{
    int64x2_t e = vdupq_n_s64(0);
    int64x2_t m = vdupq_n_s64(0);
    for (std::size_t x = first; x < first + block_side; x += 4) {
        const int32x4_t gx = vsubq_s32(vld1q_s32(c.smooth + x + 1), vld1q_s32(c.smooth + x - 1));
        const int32x4_t d = vld1q_s32(c.difference + x);
        const int32x4_t gy =
            vaddq_s32(vaddq_s32(vld1q_s32(c.difference + x - 1), vld1q_s32(c.difference + x + 1)),
                      vaddq_s32(d, d));
        const int32x4_t v = vld1q_s32(c.second + x);
        const int32x4_t ck = vsubq_s32(
            vaddq_s32(vld1q_s32(c.second + x - 1), vld1q_s32(c.second + x + 1)), vaddq_s32(v, v));
        e = vmlal_s32(e, vget_low_s32(gx), vget_low_s32(gx));
        e = vmlal_high_s32(e, gx, gx);
        e = vmlal_s32(e, vget_low_s32(gy), vget_low_s32(gy));
        e = vmlal_high_s32(e, gy, gy);
        m = vmlal_s32(m, vget_low_s32(ck), vget_low_s32(ck));
        m = vmlal_high_s32(m, ck, ck);
    }
    *energy += static_cast<std::uint64_t>(vgetq_lane_s64(e, 0)) +
               static_cast<std::uint64_t>(vgetq_lane_s64(e, 1));
    *checker += static_cast<std::uint64_t>(vgetq_lane_s64(m, 0)) +
                static_cast<std::uint64_t>(vgetq_lane_s64(m, 1));
}

#endif

gradient_kernel g_forced_kernel = gradient_kernel::automatic;

gradient_kernel chosen_kernel()
{
    if (g_forced_kernel != gradient_kernel::automatic &&
        gradient_kernel_available(g_forced_kernel)) {
        return g_forced_kernel;
    }
    const gradient_kernel fastest_first[] = {gradient_kernel::avx2, gradient_kernel::neon,
                                             gradient_kernel::sse2};
    for (const gradient_kernel k : fastest_first) {
        if (gradient_kernel_available(k)) {
            return k;
        }
    }
    return gradient_kernel::portable;
}

} // namespace

void respond_columns(const std::uint16_t *a, const std::uint16_t *b, const std::uint16_t *c,
                     std::size_t n, const column_responses &out)
{
    for (std::size_t x = 0; x < n; ++x) {
        const std::int32_t above = a[x];
        const std::int32_t at = b[x];
        const std::int32_t below = c[x];
        out.smooth[x] = above + 2 * at + below;
        out.difference[x] = below - above;
        out.second[x] = above - 2 * at + below;
    }
}

void add_squared_responses(const column_responses &columns, std::size_t n, std::uint64_t *energy,
                           std::uint64_t *checker)
{
    if (n < 3) {
        return;
    }
    const gradient_kernel kernel = chosen_kernel();
    const std::size_t end = n - 1; // the last interior pixel is n - 2
    std::size_t block = 0;
    for (std::size_t first = 1; first < end; first += block_side, ++block) {
        if (end - first < block_side) {
            add_pixels_portable(columns, first, end, energy + block, checker + block);
            break;
        }
        switch (kernel) {
#if VORNELFOCUS_HAS_AVX2_KERNEL
        case gradient_kernel::avx2:
            add_block_avx2(columns, first, energy + block, checker + block);
            break;
#endif
#if VORNELFOCUS_HAS_NEON_KERNEL
        case gradient_kernel::neon:
            add_block_neon(columns, first, energy + block, checker + block);
            break;
#endif
#if defined(__SSE2__)
        case gradient_kernel::sse2:
            add_block_sse2(columns, first, energy + block, checker + block);
            break;
#endif
        default:
            add_pixels_portable(columns, first, first + block_side, energy + block,
                                checker + block);
            break;
        }
    }
}

bool gradient_kernel_available(gradient_kernel kernel)
{
    switch (kernel) {
    case gradient_kernel::portable:
        return true;
    case gradient_kernel::sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case gradient_kernel::avx2:
        return green_sum_kernel_available(green_sum_kernel::avx2);
    case gradient_kernel::neon:
        return VORNELFOCUS_HAS_NEON_KERNEL != 0;
    default:
        return false;
    }
}

void force_gradient_kernel(gradient_kernel kernel)
{
    g_forced_kernel = kernel;
}

} // namespace vornelfocus

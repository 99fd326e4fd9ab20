// The gradient kernels and their choice at run time.
//
// A row is taken a stretch of 256 pixels (16 blocks) at a time: the column
// responses of the stretch (the vertical smoothing a + 2b + c, difference
// c - a and second difference a - 2b + c) go to a buffer on the stack that
// stays in the first level cache, and the pixels' responses are made from
// them and their neighbours in the row:
//   gx = smooth[x + 1] - smooth[x - 1],
//   gy = difference[x - 1] + 2 difference[x] + difference[x + 1],
//   checker = second[x - 1] - 2 second[x] + second[x + 1].
// The squares need 64 bits (|gx| reaches 2^18); each kernel keeps them in
// 64-bit lanes.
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
constexpr std::size_t stretch_blocks = 16;
constexpr std::size_t stretch_pixels = stretch_blocks * block_side;

// The column responses of a stretch: entry i is column first - 1 + i.
struct stretch {
    std::int32_t smooth[stretch_pixels + 8];
    std::int32_t difference[stretch_pixels + 8];
    std::int32_t second[stretch_pixels + 8];
};

void respond_portable(const std::uint16_t *a, const std::uint16_t *b, const std::uint16_t *c,
                      std::size_t from, std::size_t count, stretch *s)
{
    for (std::size_t i = from; i < count; ++i) {
        const std::int32_t above = a[i];
        const std::int32_t at = b[i];
        const std::int32_t below = c[i];
        s->smooth[i] = above + 2 * at + below;
        s->difference[i] = below - above;
        s->second[i] = above - 2 * at + below;
    }
}

std::uint64_t square(std::int32_t v)
{
    return static_cast<std::uint64_t>(std::int64_t{v} * v);
}

// Pixels i = first ... end - 1 of the stretch (entries i - 1 ... i + 1).
void squares_portable(const stretch &s, std::size_t first, std::size_t end, std::uint64_t *energy,
                      std::uint64_t *checker)
{
    std::uint64_t e = 0;
    std::uint64_t m = 0;
    for (std::size_t i = first; i < end; ++i) {
        const std::int32_t gx = s.smooth[i + 1] - s.smooth[i - 1];
        const std::int32_t gy = s.difference[i - 1] + 2 * s.difference[i] + s.difference[i + 1];
        const std::int32_t ck = s.second[i - 1] - 2 * s.second[i] + s.second[i + 1];
        e += square(gx) + square(gy);
        m += square(ck);
    }
    *energy += e;
    *checker += m;
}

void brightness_portable(const std::uint16_t *b, std::size_t count, std::uint64_t *brightness,
                         std::uint32_t *clipped)
{
    std::uint32_t sum = 0;
    std::uint32_t at_top = 0;
    for (std::size_t x = 0; x < count; ++x) {
        sum += b[x];
        at_top += b[x] == 65535 ? 1u : 0u;
    }
    *brightness += sum;
    *clipped += at_top;
}

#if defined(__SSE2__)

inline __m128i load4(const std::int32_t *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

inline void store4(std::int32_t *p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
}

inline __m128i load8_u16(const std::uint16_t *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

void respond_sse2(const std::uint16_t *a, const std::uint16_t *b, const std::uint16_t *c,
                  std::size_t count, stretch *s)
{
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i a16 = load8_u16(a + i);
        const __m128i b16 = load8_u16(b + i);
        const __m128i c16 = load8_u16(c + i);
        for (int half = 0; half < 2; ++half) {
            const __m128i av =
                half == 0 ? _mm_unpacklo_epi16(a16, zero) : _mm_unpackhi_epi16(a16, zero);
            const __m128i bv =
                half == 0 ? _mm_unpacklo_epi16(b16, zero) : _mm_unpackhi_epi16(b16, zero);
            const __m128i cv =
                half == 0 ? _mm_unpacklo_epi16(c16, zero) : _mm_unpackhi_epi16(c16, zero);
            const __m128i outer = _mm_add_epi32(av, cv);
            const __m128i twice = _mm_add_epi32(bv, bv);
            const std::size_t at = i + 4 * static_cast<std::size_t>(half);
            store4(s->smooth + at, _mm_add_epi32(outer, twice));
            store4(s->difference + at, _mm_sub_epi32(cv, av));
            store4(s->second + at, _mm_sub_epi32(outer, twice));
        }
    }
    respond_portable(a, b, c, i, count, s);
}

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

std::uint64_t lanes_sse2(__m128i v)
{
    alignas(16) std::uint64_t lane[2];
    _mm_store_si128(reinterpret_cast<__m128i *>(lane), v);
    return lane[0] + lane[1];
}

void block_squares_sse2(const stretch &s, std::size_t first, std::uint64_t *energy,
                        std::uint64_t *checker)
{
    __m128i e = _mm_setzero_si128();
    __m128i m = _mm_setzero_si128();
    for (std::size_t i = first; i < first + block_side; i += 4) {
        const __m128i gx = _mm_sub_epi32(load4(s.smooth + i + 1), load4(s.smooth + i - 1));
        const __m128i d = load4(s.difference + i);
        const __m128i gy =
            _mm_add_epi32(_mm_add_epi32(load4(s.difference + i - 1), load4(s.difference + i + 1)),
                          _mm_add_epi32(d, d));
        const __m128i v = load4(s.second + i);
        const __m128i ck = _mm_sub_epi32(
            _mm_add_epi32(load4(s.second + i - 1), load4(s.second + i + 1)), _mm_add_epi32(v, v));
        e = _mm_add_epi64(e, squares_sse2(magnitude_sse2(gx)));
        e = _mm_add_epi64(e, squares_sse2(magnitude_sse2(gy)));
        m = _mm_add_epi64(m, squares_sse2(magnitude_sse2(ck)));
    }
    *energy += lanes_sse2(e);
    *checker += lanes_sse2(m);
}

// The 16 samples of a block: pmaddwd adds pairs of signed halves, so each
// sample is offset by -32768 first and 16 x 32768 added back.
void block_brightness_sse2(const std::uint16_t *b, std::uint64_t *brightness,
                           std::uint32_t *clipped)
{
    const __m128i offset = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i top = _mm_set1_epi16(static_cast<short>(0xFFFF));
    const __m128i low = load8_u16(b);
    const __m128i high = load8_u16(b + 8);
    const __m128i sums = _mm_add_epi32(_mm_madd_epi16(_mm_xor_si128(low, offset), ones),
                                       _mm_madd_epi16(_mm_xor_si128(high, offset), ones));
    const __m128i tops =
        _mm_madd_epi16(_mm_add_epi16(_mm_cmpeq_epi16(low, top), _mm_cmpeq_epi16(high, top)), ones);
    alignas(16) std::int32_t lane[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(lane), sums);
    const std::int64_t sum = (std::int64_t{lane[0]} + lane[1]) + (std::int64_t{lane[2]} + lane[3]);
    *brightness += static_cast<std::uint64_t>(sum + 16 * 32768);
    _mm_store_si128(reinterpret_cast<__m128i *>(lane), tops);
    *clipped += static_cast<std::uint32_t>(-((lane[0] + lane[1]) + (lane[2] + lane[3])));
}

#endif

#if VORNELFOCUS_HAS_AVX2_KERNEL

__attribute__((target("avx2"))) inline __m256i load8(const std::int32_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

__attribute__((target("avx2"))) inline void store8(std::int32_t *p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
}

__attribute__((target("avx2"))) void respond_avx2(const std::uint16_t *a, const std::uint16_t *b,
                                                  const std::uint16_t *c, std::size_t count,
                                                  stretch *s)
{
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i av =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i)));
        const __m256i bv =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i)));
        const __m256i cv =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(c + i)));
        const __m256i outer = _mm256_add_epi32(av, cv);
        const __m256i twice = _mm256_add_epi32(bv, bv);
        store8(s->smooth + i, _mm256_add_epi32(outer, twice));
        store8(s->difference + i, _mm256_sub_epi32(cv, av));
        store8(s->second + i, _mm256_sub_epi32(outer, twice));
    }
    respond_portable(a, b, c, i, count, s);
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

__attribute__((target("avx2"))) void block_squares_avx2(const stretch &s, std::size_t first,
                                                        std::uint64_t *energy,
                                                        std::uint64_t *checker)
{
    __m256i e = _mm256_setzero_si256();
    __m256i m = _mm256_setzero_si256();
    for (std::size_t i = first; i < first + block_side; i += 8) {
        const __m256i gx = _mm256_sub_epi32(load8(s.smooth + i + 1), load8(s.smooth + i - 1));
        const __m256i d = load8(s.difference + i);
        const __m256i gy = _mm256_add_epi32(
            _mm256_add_epi32(load8(s.difference + i - 1), load8(s.difference + i + 1)),
            _mm256_add_epi32(d, d));
        const __m256i v = load8(s.second + i);
        const __m256i ck =
            _mm256_sub_epi32(_mm256_add_epi32(load8(s.second + i - 1), load8(s.second + i + 1)),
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

void respond_neon(const std::uint16_t *a, const std::uint16_t *b, const std::uint16_t *c,
                  std::size_t count, stretch *s)
{
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const int32x4_t av = vreinterpretq_s32_u32(vmovl_u16(vld1_u16(a + i)));
        const int32x4_t bv = vreinterpretq_s32_u32(vmovl_u16(vld1_u16(b + i)));
        const int32x4_t cv = vreinterpretq_s32_u32(vmovl_u16(vld1_u16(c + i)));
        const int32x4_t outer = vaddq_s32(av, cv);
        const int32x4_t twice = vaddq_s32(bv, bv);
        vst1q_s32(s->smooth + i, vaddq_s32(outer, twice));
        vst1q_s32(s->difference + i, vsubq_s32(cv, av));
        vst1q_s32(s->second + i, vsubq_s32(outer, twice));
    }
    respond_portable(a, b, c, i, count, s);
}

void block_squares_neon(const stretch &s, std::size_t first, std::uint64_t *energy,
                        std::uint64_t *checker)
{
    int64x2_t e = vdupq_n_s64(0);
    int64x2_t m = vdupq_n_s64(0);
    for (std::size_t i = first; i < first + block_side; i += 4) {
        const int32x4_t gx = vsubq_s32(vld1q_s32(s.smooth + i + 1), vld1q_s32(s.smooth + i - 1));
        const int32x4_t d = vld1q_s32(s.difference + i);
        const int32x4_t gy =
            vaddq_s32(vaddq_s32(vld1q_s32(s.difference + i - 1), vld1q_s32(s.difference + i + 1)),
                      vaddq_s32(d, d));
        const int32x4_t v = vld1q_s32(s.second + i);
        const int32x4_t ck = vsubq_s32(
            vaddq_s32(vld1q_s32(s.second + i - 1), vld1q_s32(s.second + i + 1)), vaddq_s32(v, v));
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

void block_brightness_neon(const std::uint16_t *b, std::uint64_t *brightness,
                           std::uint32_t *clipped)
{
    const uint16x8_t low = vld1q_u16(b);
    const uint16x8_t high = vld1q_u16(b + 8);
    *brightness += vaddlvq_u16(low) + vaddlvq_u16(high);
    const uint16x8_t top = vdupq_n_u16(0xFFFF);
    const uint16x8_t tops =
        vaddq_u16(vshrq_n_u16(vceqq_u16(low, top), 15), vshrq_n_u16(vceqq_u16(high, top), 15));
    *clipped += vaddvq_u16(tops);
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

// The column responses of count columns from a, b, c on, by kernel.
void respond(gradient_kernel kernel, const std::uint16_t *a, const std::uint16_t *b,
             const std::uint16_t *c, std::size_t count, stretch *s)
{
    switch (kernel) {
#if VORNELFOCUS_HAS_AVX2_KERNEL
    case gradient_kernel::avx2:
        respond_avx2(a, b, c, count, s);
        break;
#endif
#if VORNELFOCUS_HAS_NEON_KERNEL
    case gradient_kernel::neon:
        respond_neon(a, b, c, count, s);
        break;
#endif
#if defined(__SSE2__)
    case gradient_kernel::sse2:
        respond_sse2(a, b, c, count, s);
        break;
#endif
    default:
        respond_portable(a, b, c, 0, count, s);
        break;
    }
}

// A whole block: pixels first ... first + 15 of the stretch, whose samples
// begin at here.
void add_block(gradient_kernel kernel, const stretch &s, std::size_t first,
               const std::uint16_t *here, const block_row &row, std::size_t block)
{
    switch (kernel) {
#if VORNELFOCUS_HAS_AVX2_KERNEL
    case gradient_kernel::avx2:
        block_squares_avx2(s, first, row.energy + block, row.checker + block);
        block_brightness_sse2(here, row.brightness + block, row.clipped + block);
        break;
#endif
#if VORNELFOCUS_HAS_NEON_KERNEL
    case gradient_kernel::neon:
        block_squares_neon(s, first, row.energy + block, row.checker + block);
        block_brightness_neon(here, row.brightness + block, row.clipped + block);
        break;
#endif
#if defined(__SSE2__)
    case gradient_kernel::sse2:
        block_squares_sse2(s, first, row.energy + block, row.checker + block);
        block_brightness_sse2(here, row.brightness + block, row.clipped + block);
        break;
#endif
    default:
        squares_portable(s, first, first + block_side, row.energy + block, row.checker + block);
        brightness_portable(here, block_side, row.brightness + block, row.clipped + block);
        break;
    }
    row.count[block] += static_cast<std::uint32_t>(block_side);
}

} // namespace

void add_row_sums(const std::uint16_t *a, const std::uint16_t *b, const std::uint16_t *c,
                  std::size_t n, const block_row &row)
{
    if (n < 3) {
        return;
    }
    const gradient_kernel kernel = chosen_kernel();
    const std::size_t end = n - 1; // one past the last interior pixel
    stretch s;
    std::size_t block = 0;
    for (std::size_t first = 1; first < end; first += stretch_pixels) {
        // Pixels first ... last - 1, columns first - 1 ... last of the row.
        const std::size_t last = end - first < stretch_pixels ? end : first + stretch_pixels;
        const std::size_t offset = first - 1;
        respond(kernel, a + offset, b + offset, c + offset, last - first + 2, &s);
        for (std::size_t p = first; p < last; p += block_side, ++block) {
            const std::size_t i = p - offset;
            if (last - p < block_side) {
                squares_portable(s, i, i + (last - p), row.energy + block, row.checker + block);
                brightness_portable(b + p, last - p, row.brightness + block, row.clipped + block);
                row.count[block] += static_cast<std::uint32_t>(last - p);
            } else {
                add_block(kernel, s, i, b + p, row, block);
            }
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

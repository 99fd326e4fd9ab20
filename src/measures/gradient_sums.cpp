// The gradient kernels and their choice at run time.
//
// The portable kernel, the reference, takes a row a stretch of 256 pixels
// (16 blocks) at a time: the column responses of the stretch (the vertical
// smoothing a + 2b + c, difference c - a and second difference a - 2b + c)
// go to a buffer on the stack that stays in the first level cache, and the
// pixels' responses are made from them and their neighbours in the row:
//   gx = smooth[x + 1] - smooth[x - 1],
//   gy = difference[x - 1] + 2 difference[x] + difference[x + 1],
//   checker = second[x - 1] - 2 second[x] + second[x + 1].
// The vector kernels go down strips instead (below). For rows of 16-bit
// samples the squares need 64 bits (|gx| reaches 2^18); every kernel keeps
// them in 64-bit lanes. Rows of 8-bit samples are summed as they are, every
// response within 16 bits (|checker| reaches 2040, |gx| and |gy| 1020), the
// squares in 32-bit lanes: a lane gathers at most 256 pixels of a block's
// 16 rows, below 2^30 of energy (2 x 1020^2 a pixel) and of checker
// (2040^2); their totals are those of the samples x 257 times 66049.
#include "measures/gradient_sums.h"

#include "measures/gradient_noise.h"
#include "measures/vector_intrinsics.h"

#include <cstddef>
#include <cstdint>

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

// An 8-bit sample on the 16-bit scale, and its square.
constexpr std::uint64_t eight_bit_scale = 257;
constexpr std::uint64_t eight_bit_square = eight_bit_scale * eight_bit_scale;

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

// The samples of count pixels from at on, into block block's lane 0.
void samples_portable(const std::uint16_t *at, std::size_t count, const block_row &row,
                      std::size_t block)
{
    std::uint32_t sum = 0;
    std::uint32_t clipped = 0;
    for (std::size_t x = 0; x < count; ++x) {
        sum += at[x];
        clipped += at[x] == 65535 ? 1u : 0u;
    }
    row.brightness[block] += sum;
    row.clipped[block] += clipped;
}

void samples_narrow_portable(const std::uint8_t *at, std::size_t count, const block_row &row,
                             std::size_t block)
{
    std::uint32_t sum = 0;
    std::uint32_t clipped = 0;
    for (std::size_t x = 0; x < count; ++x) {
        sum += at[x];
        clipped += at[x] == 255 ? 1u : 0u;
    }
    row.brightness[block] += eight_bit_scale * sum;
    row.clipped[block] += clipped;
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

// The total of a register's 64-, 32- or 16-bit lanes (through memory,
// which needs no alignment of the stack).
inline std::uint64_t total_u64_sse2(__m128i v)
{
    std::uint64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes), v);
    return lanes[0] + lanes[1];
}

inline std::uint64_t total_u32_sse2(__m128i v)
{
    std::uint32_t lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes), v);
    return (std::uint64_t{lanes[0]} + lanes[1]) + (std::uint64_t{lanes[2]} + lanes[3]);
}

inline std::uint32_t total_u16_sse2(__m128i v)
{
    std::uint16_t lanes[8];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes), v);
    std::uint32_t total = 0;
    for (const std::uint16_t lane : lanes) {
        total += lane;
    }
    return total;
}

#endif

#if VORNELFOCUS_HAS_AVX2_KERNEL

// The squares of eight signed lanes, added pairwise as four 64-bit lanes.
__attribute__((target("avx2"))) inline __m256i squares_avx2(__m256i v)
{
    const __m256i even = _mm256_mul_epi32(v, v);
    const __m256i odd_lanes = _mm256_srli_epi64(v, 32);
    return _mm256_add_epi64(even, _mm256_mul_epi32(odd_lanes, odd_lanes));
}

__attribute__((target("avx2"))) inline std::uint64_t total_u64_avx2(__m256i v)
{
    return total_u64_sse2(_mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
}

__attribute__((target("avx2"))) inline std::uint64_t total_u32_avx2(__m256i v)
{
    return total_u32_sse2(_mm256_castsi256_si128(v)) +
           total_u32_sse2(_mm256_extracti128_si256(v, 1));
}

__attribute__((target("avx2"))) inline __m256i load16_u8(const std::uint8_t *p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}

#endif

gradient_kernel g_forced_kernel = gradient_kernel::automatic;

gradient_kernel chosen_kernel()
{
    if (g_forced_kernel != gradient_kernel::automatic &&
        gradient_kernel_available(g_forced_kernel)) {
        return g_forced_kernel;
    }
    const gradient_kernel fastest_first[] = {gradient_kernel::avx512, gradient_kernel::avx2,
                                             gradient_kernel::neon, gradient_kernel::sse2};
    for (const gradient_kernel k : fastest_first) {
        if (gradient_kernel_available(k)) {
            return k;
        }
    }
    return gradient_kernel::portable;
}

// The stretches of a row: pixels first ... last - 1 of each, columns
// first - 1 ... last of the row, stretch_pixels pixels at most.
inline std::size_t stretch_end(std::size_t first, std::size_t end)
{
    return end - first < stretch_pixels ? end : first + stretch_pixels;
}

// The portable kernel, the reference: one row.
void row_sums(const std::uint16_t *a, const std::uint16_t *b, const std::uint16_t *c, std::size_t n,
              const block_row &row)
{
    const std::size_t end = n - 1; // one past the last interior pixel
    stretch s;
    std::size_t block = 0;
    for (std::size_t first = 1; first < end; first += stretch_pixels) {
        const std::size_t last = stretch_end(first, end);
        const std::size_t offset = first - 1;
        respond_portable(a + offset, b + offset, c + offset, 0, last - first + 2, &s);
        for (std::size_t p = first; p < last; p += block_side, ++block) {
            const std::size_t count = last - p < block_side ? last - p : block_side;
            squares_portable(s, p - offset, p - offset + count, row.energy + block,
                             row.checker + block);
            samples_portable(b + p, count, row, block);
            row.count[block] += static_cast<std::uint32_t>(count);
        }
    }
}

// The strip kernels (SSE2, AVX2, NEON) take a row of blocks at a time and
// go down a strip of 16 pixels, their sums in registers. A row's responses
// across, the difference r[x + 1] - r[x - 1], the smoothing r[x - 1] +
// 2 r[x] + r[x + 1] and the second difference r[x - 1] - 2 r[x] + r[x + 1],
// give the pixels' responses
//   gx = across(a) + 2 across(b) + across(c), gy = smooth(c) - smooth(a),
//   checker = second(a) - 2 second(b) + second(c).

// The responses of pixel x of row b, with the rows above (a) and below (c),
// straight from the samples.
struct responses {
    std::int32_t gx;
    std::int32_t gy;
    std::int32_t ck;
};

template <typename sample>
responses responses_at(const sample *a, const sample *b, const sample *c, std::size_t x)
{
    const std::int32_t al = a[x - 1], am = a[x], ar = a[x + 1];
    const std::int32_t bl = b[x - 1], bm = b[x], br = b[x + 1];
    const std::int32_t cl = c[x - 1], cm = c[x], cr = c[x + 1];
    return responses{(ar - al) + 2 * (br - bl) + (cr - cl), (cl + 2 * cm + cr) - (al + 2 * am + ar),
                     (al - 2 * am + ar) - 2 * (bl - 2 * bm + br) + (cl - 2 * cm + cr)};
}

// Pixels from ... to - 1 of rows 1 ... count - 2, a block of fewer than 16
// at the rows' end, into block block's lane 0.
void short_strip(const std::uint16_t *const *rows, std::size_t count, std::size_t from,
                 std::size_t to, const block_row &row, std::size_t block)
{
    std::uint64_t e = 0;
    std::uint64_t m = 0;
    for (std::size_t k = 1; k + 1 < count; ++k) {
        for (std::size_t x = from; x < to; ++x) {
            const responses r = responses_at(rows[k - 1], rows[k], rows[k + 1], x);
            e += square(r.gx) + square(r.gy);
            m += square(r.ck);
        }
        samples_portable(rows[k] + from, to - from, row, block);
    }
    row.energy[block] += e;
    row.checker[block] += m;
    row.count[block] += static_cast<std::uint32_t>((to - from) * (count - 2));
}

void short_narrow_strip(const std::uint8_t *const *rows, std::size_t count, std::size_t from,
                        std::size_t to, const block_row &row, std::size_t block)
{
    std::uint32_t e = 0;
    std::uint32_t m = 0;
    for (std::size_t k = 1; k + 1 < count; ++k) {
        for (std::size_t x = from; x < to; ++x) {
            const responses r = responses_at(rows[k - 1], rows[k], rows[k + 1], x);
            e += static_cast<std::uint32_t>(r.gx * r.gx + r.gy * r.gy);
            m += static_cast<std::uint32_t>(r.ck * r.ck);
        }
        samples_narrow_portable(rows[k] + from, to - from, row, block);
    }
    row.energy[block] += eight_bit_square * e;
    row.checker[block] += eight_bit_square * m;
    row.count[block] += static_cast<std::uint32_t>((to - from) * (count - 2));
}

#if defined(__SSE2__)

struct across_sse2 {
    __m128i difference;
    __m128i smooth;
    __m128i second;
};

// 4 pixels of 16-bit samples from x on, in 32-bit lanes.
inline across_sse2 across_of_sse2(const std::uint16_t *r, std::size_t x)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i left =
        _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r + x - 1)), zero);
    const __m128i mid =
        _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r + x)), zero);
    const __m128i right =
        _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r + x + 1)), zero);
    const __m128i outer = _mm_add_epi32(left, right);
    const __m128i twice = _mm_add_epi32(mid, mid);
    return across_sse2{_mm_sub_epi32(right, left), _mm_add_epi32(outer, twice),
                       _mm_sub_epi32(outer, twice)};
}

void block_rows_sse2(const std::uint16_t *const *rows, std::size_t count, std::size_t n,
                     const block_row &row)
{
    const std::size_t end = n - 1;
    std::size_t block = 0;
    for (std::size_t p = 1; p < end; p += block_side, ++block) {
        if (end - p < block_side) {
            short_strip(rows, count, p, end, row, block);
            continue;
        }
        __m128i e = _mm_setzero_si128();
        __m128i m = _mm_setzero_si128();
        for (std::size_t x = p; x < p + block_side; x += 4) {
            across_sse2 a = across_of_sse2(rows[0], x);
            across_sse2 b = across_of_sse2(rows[1], x);
            for (std::size_t k = 2; k < count; ++k) {
                const across_sse2 c = across_of_sse2(rows[k], x);
                const __m128i gx = _mm_add_epi32(_mm_add_epi32(a.difference, c.difference),
                                                 _mm_add_epi32(b.difference, b.difference));
                const __m128i gy = _mm_sub_epi32(c.smooth, a.smooth);
                const __m128i ck = _mm_sub_epi32(_mm_add_epi32(a.second, c.second),
                                                 _mm_add_epi32(b.second, b.second));
                e = _mm_add_epi64(e, _mm_add_epi64(squares_sse2(magnitude_sse2(gx)),
                                                   squares_sse2(magnitude_sse2(gy))));
                m = _mm_add_epi64(m, squares_sse2(magnitude_sse2(ck)));
                a = b;
                b = c;
            }
        }
        row.energy[block] += total_u64_sse2(e);
        row.checker[block] += total_u64_sse2(m);
        const __m128i zero = _mm_setzero_si128();
        const __m128i top = _mm_set1_epi16(-1);
        __m128i sum = zero;
        __m128i clipped = zero;
        for (std::size_t k = 1; k + 1 < count; ++k) {
            const auto *at = reinterpret_cast<const __m128i *>(rows[k] + p);
            const __m128i low = _mm_loadu_si128(at);
            const __m128i high = _mm_loadu_si128(at + 1);
            sum = _mm_add_epi32(sum, _mm_add_epi32(_mm_add_epi32(_mm_unpacklo_epi16(low, zero),
                                                                 _mm_unpackhi_epi16(low, zero)),
                                                   _mm_add_epi32(_mm_unpacklo_epi16(high, zero),
                                                                 _mm_unpackhi_epi16(high, zero))));
            clipped = _mm_sub_epi16(
                clipped, _mm_add_epi16(_mm_cmpeq_epi16(low, top), _mm_cmpeq_epi16(high, top)));
        }
        row.brightness[block] += total_u32_sse2(sum);
        row.clipped[block] += total_u16_sse2(clipped);
        row.count[block] += static_cast<std::uint32_t>(block_side * (count - 2));
    }
}

// 8 pixels of 8-bit samples from x on, in 16-bit lanes.
inline across_sse2 narrow_across_of_sse2(const std::uint8_t *r, std::size_t x)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i left =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r + x - 1)), zero);
    const __m128i mid =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r + x)), zero);
    const __m128i right =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r + x + 1)), zero);
    const __m128i outer = _mm_add_epi16(left, right);
    const __m128i twice = _mm_add_epi16(mid, mid);
    return across_sse2{_mm_sub_epi16(right, left), _mm_add_epi16(outer, twice),
                       _mm_sub_epi16(outer, twice)};
}

void narrow_block_rows_sse2(const std::uint8_t *const *rows, std::size_t count, std::size_t n,
                            const block_row &row)
{
    const std::size_t end = n - 1;
    std::size_t block = 0;
    for (std::size_t p = 1; p < end; p += block_side, ++block) {
        if (end - p < block_side) {
            short_narrow_strip(rows, count, p, end, row, block);
            continue;
        }
        __m128i e = _mm_setzero_si128();
        __m128i m = _mm_setzero_si128();
        for (std::size_t x = p; x < p + block_side; x += 8) {
            across_sse2 a = narrow_across_of_sse2(rows[0], x);
            across_sse2 b = narrow_across_of_sse2(rows[1], x);
            for (std::size_t k = 2; k < count; ++k) {
                const across_sse2 c = narrow_across_of_sse2(rows[k], x);
                const __m128i gx = _mm_add_epi16(_mm_add_epi16(a.difference, c.difference),
                                                 _mm_add_epi16(b.difference, b.difference));
                const __m128i gy = _mm_sub_epi16(c.smooth, a.smooth);
                const __m128i ck = _mm_sub_epi16(_mm_add_epi16(a.second, c.second),
                                                 _mm_add_epi16(b.second, b.second));
                e = _mm_add_epi32(e, _mm_add_epi32(_mm_madd_epi16(gx, gx), _mm_madd_epi16(gy, gy)));
                m = _mm_add_epi32(m, _mm_madd_epi16(ck, ck));
                a = b;
                b = c;
            }
        }
        row.energy[block] += eight_bit_square * total_u32_sse2(e);
        row.checker[block] += eight_bit_square * total_u32_sse2(m);
        const __m128i zero = _mm_setzero_si128();
        const __m128i top = _mm_set1_epi16(255);
        __m128i low_sum = zero;
        __m128i high_sum = zero;
        __m128i clipped = zero;
        for (std::size_t k = 1; k + 1 < count; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[k] + p));
            const __m128i low = _mm_unpacklo_epi8(v, zero);
            const __m128i high = _mm_unpackhi_epi8(v, zero);
            low_sum = _mm_add_epi16(low_sum, low);
            high_sum = _mm_add_epi16(high_sum, high);
            clipped = _mm_sub_epi16(
                clipped, _mm_add_epi16(_mm_cmpeq_epi16(low, top), _mm_cmpeq_epi16(high, top)));
        }
        row.brightness[block] +=
            eight_bit_scale * (total_u16_sse2(low_sum) + total_u16_sse2(high_sum));
        row.clipped[block] += total_u16_sse2(clipped);
        row.count[block] += static_cast<std::uint32_t>(block_side * (count - 2));
    }
}

#endif

#if VORNELFOCUS_HAS_NEON_KERNEL

// 4 pixels of 16-bit samples from x on, in 32-bit lanes.
struct across_neon {
    int32x4_t difference;
    int32x4_t smooth;
    int32x4_t second;
};

inline across_neon across_of_neon(const std::uint16_t *r, std::size_t x)
{
    const int32x4_t left = vreinterpretq_s32_u32(vmovl_u16(vld1_u16(r + x - 1)));
    const int32x4_t mid = vreinterpretq_s32_u32(vmovl_u16(vld1_u16(r + x)));
    const int32x4_t right = vreinterpretq_s32_u32(vmovl_u16(vld1_u16(r + x + 1)));
    const int32x4_t outer = vaddq_s32(left, right);
    const int32x4_t twice = vaddq_s32(mid, mid);
    return across_neon{vsubq_s32(right, left), vaddq_s32(outer, twice), vsubq_s32(outer, twice)};
}

void block_rows_neon(const std::uint16_t *const *rows, std::size_t count, std::size_t n,
                     const block_row &row)
{
    const std::size_t end = n - 1;
    std::size_t block = 0;
    for (std::size_t p = 1; p < end; p += block_side, ++block) {
        if (end - p < block_side) {
            short_strip(rows, count, p, end, row, block);
            continue;
        }
        int64x2_t e = vdupq_n_s64(0);
        int64x2_t m = vdupq_n_s64(0);
        for (std::size_t x = p; x < p + block_side; x += 4) {
            across_neon a = across_of_neon(rows[0], x);
            across_neon b = across_of_neon(rows[1], x);
            for (std::size_t k = 2; k < count; ++k) {
                const across_neon c = across_of_neon(rows[k], x);
                const int32x4_t gx = vaddq_s32(vaddq_s32(a.difference, c.difference),
                                               vaddq_s32(b.difference, b.difference));
                const int32x4_t gy = vsubq_s32(c.smooth, a.smooth);
                const int32x4_t ck =
                    vsubq_s32(vaddq_s32(a.second, c.second), vaddq_s32(b.second, b.second));
                e = vmlal_s32(e, vget_low_s32(gx), vget_low_s32(gx));
                e = vmlal_high_s32(e, gx, gx);
                e = vmlal_s32(e, vget_low_s32(gy), vget_low_s32(gy));
                e = vmlal_high_s32(e, gy, gy);
                m = vmlal_s32(m, vget_low_s32(ck), vget_low_s32(ck));
                m = vmlal_high_s32(m, ck, ck);
                a = b;
                b = c;
            }
        }
        row.energy[block] += vaddvq_u64(vreinterpretq_u64_s64(e));
        row.checker[block] += vaddvq_u64(vreinterpretq_u64_s64(m));
        for (std::size_t k = 1; k + 1 < count; ++k) {
            samples_portable(rows[k] + p, block_side, row, block);
        }
        row.count[block] += static_cast<std::uint32_t>(block_side * (count - 2));
    }
}

// 8 pixels of 8-bit samples from x on, in 16-bit lanes.
struct narrow_across_neon {
    int16x8_t difference;
    int16x8_t smooth;
    int16x8_t second;
};

inline narrow_across_neon narrow_across_of_neon(const std::uint8_t *r, std::size_t x)
{
    const int16x8_t left = vreinterpretq_s16_u16(vmovl_u8(vld1_u8(r + x - 1)));
    const int16x8_t mid = vreinterpretq_s16_u16(vmovl_u8(vld1_u8(r + x)));
    const int16x8_t right = vreinterpretq_s16_u16(vmovl_u8(vld1_u8(r + x + 1)));
    const int16x8_t outer = vaddq_s16(left, right);
    const int16x8_t twice = vaddq_s16(mid, mid);
    return narrow_across_neon{vsubq_s16(right, left), vaddq_s16(outer, twice),
                              vsubq_s16(outer, twice)};
}

void narrow_block_rows_neon(const std::uint8_t *const *rows, std::size_t count, std::size_t n,
                            const block_row &row)
{
    const std::size_t end = n - 1;
    std::size_t block = 0;
    for (std::size_t p = 1; p < end; p += block_side, ++block) {
        if (end - p < block_side) {
            short_narrow_strip(rows, count, p, end, row, block);
            continue;
        }
        int32x4_t e = vdupq_n_s32(0);
        int32x4_t m = vdupq_n_s32(0);
        for (std::size_t x = p; x < p + block_side; x += 8) {
            narrow_across_neon a = narrow_across_of_neon(rows[0], x);
            narrow_across_neon b = narrow_across_of_neon(rows[1], x);
            for (std::size_t k = 2; k < count; ++k) {
                const narrow_across_neon c = narrow_across_of_neon(rows[k], x);
                const int16x8_t gx = vaddq_s16(vaddq_s16(a.difference, c.difference),
                                               vaddq_s16(b.difference, b.difference));
                const int16x8_t gy = vsubq_s16(c.smooth, a.smooth);
                const int16x8_t ck =
                    vsubq_s16(vaddq_s16(a.second, c.second), vaddq_s16(b.second, b.second));
                e = vmlal_s16(e, vget_low_s16(gx), vget_low_s16(gx));
                e = vmlal_high_s16(e, gx, gx);
                e = vmlal_s16(e, vget_low_s16(gy), vget_low_s16(gy));
                e = vmlal_high_s16(e, gy, gy);
                m = vmlal_s16(m, vget_low_s16(ck), vget_low_s16(ck));
                m = vmlal_high_s16(m, ck, ck);
                a = b;
                b = c;
            }
        }
        row.energy[block] += eight_bit_square * vaddlvq_u32(vreinterpretq_u32_s32(e));
        row.checker[block] += eight_bit_square * vaddlvq_u32(vreinterpretq_u32_s32(m));
        for (std::size_t k = 1; k + 1 < count; ++k) {
            samples_narrow_portable(rows[k] + p, block_side, row, block);
        }
        row.count[block] += static_cast<std::uint32_t>(block_side * (count - 2));
    }
}

#endif

#if VORNELFOCUS_HAS_AVX2_KERNEL

struct across_avx2 {
    __m256i difference;
    __m256i smooth;
    __m256i second;
    __m256i mid; // the samples themselves
};

__attribute__((target("avx2"))) inline __m256i widen8(const std::uint16_t *p)
{
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}

__attribute__((target("avx2"))) inline across_avx2 across_of(const std::uint16_t *r, std::size_t x)
{
    const __m256i left = widen8(r + x - 1);
    const __m256i mid = widen8(r + x);
    const __m256i right = widen8(r + x + 1);
    const __m256i outer = _mm256_add_epi32(left, right);
    const __m256i twice = _mm256_add_epi32(mid, mid);
    return across_avx2{_mm256_sub_epi32(right, left), _mm256_add_epi32(outer, twice),
                       _mm256_sub_epi32(outer, twice), mid};
}

// The lanes of a block a kernel counts: every one of a whole block; of a
// short one at the rows' end (pixels of its 16), taken as the 16 pixels
// that end with it, only the last pixels.
struct kept_lanes {
    __m256i pixels;    // 16 lanes of 16 bits
    __m256i low_half;  // the first 8 as 32-bit lanes
    __m256i high_half; // the last 8
};

__attribute__((target("avx2"))) inline kept_lanes last_lanes(std::size_t pixels)
{
    const __m256i index = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i keep = _mm256_cmpgt_epi16(
        index, _mm256_set1_epi16(static_cast<std::int16_t>(block_side - 1 - pixels)));
    return kept_lanes{keep, _mm256_cvtepi16_epi32(_mm256_castsi256_si128(keep)),
                      _mm256_cvtepi16_epi32(_mm256_extracti128_si256(keep, 1))};
}

// What a block's strips gather, lane by lane: the squares in 64-bit lanes,
// the samples and the clipped ones (as -1 each) in 32-bit lanes, 32 rows
// of 65535 at most.
struct strip_sums_avx2 {
    __m256i energy;
    __m256i checker;
    __m256i samples;
    __m256i clipped;
};

// The squares and samples of 8 pixels from x on, down rows 1 ... count - 2.
// The rows' responses across are made once a row and passed down: with
// the sums of two rows' differences across (t) and of their second
// differences down (u), gx = t(a, b) + t(b, c) and checker = u(b, c) -
// u(a, b).
template <bool masked>
__attribute__((target("avx2"))) inline void strip_avx2(const std::uint16_t *const *rows,
                                                       std::size_t count, std::size_t x,
                                                       __m256i keep, strip_sums_avx2 *sums)
{
    const __m256i top = _mm256_set1_epi32(65535);
    across_avx2 a = across_of(rows[0], x);
    across_avx2 b = across_of(rows[1], x);
    __m256i t_ab = _mm256_add_epi32(a.difference, b.difference);
    __m256i u_ab = _mm256_sub_epi32(b.second, a.second);
    __m256i e = sums->energy;
    __m256i m = sums->checker;
    __m256i samples = sums->samples;
    __m256i clipped = sums->clipped;
    for (std::size_t k = 2; k < count; ++k) {
        const across_avx2 c = across_of(rows[k], x);
        const __m256i t_bc = _mm256_add_epi32(b.difference, c.difference);
        const __m256i u_bc = _mm256_sub_epi32(c.second, b.second);
        __m256i gx = _mm256_add_epi32(t_ab, t_bc);
        __m256i gy = _mm256_sub_epi32(c.smooth, a.smooth);
        __m256i ck = _mm256_sub_epi32(u_bc, u_ab);
        __m256i at = b.mid;
        if constexpr (masked) {
            gx = _mm256_and_si256(gx, keep);
            gy = _mm256_and_si256(gy, keep);
            ck = _mm256_and_si256(ck, keep);
            at = _mm256_and_si256(at, keep);
        }
        e = _mm256_add_epi64(e, _mm256_add_epi64(squares_avx2(gx), squares_avx2(gy)));
        m = _mm256_add_epi64(m, squares_avx2(ck));
        samples = _mm256_add_epi32(samples, at);
        clipped = _mm256_add_epi32(clipped, _mm256_cmpeq_epi32(at, top));
        a = b;
        b = c;
        t_ab = t_bc;
        u_ab = u_bc;
    }
    *sums = strip_sums_avx2{e, m, samples, clipped};
}

// The block of the 16 pixels from x on, of which kept count.
template <bool masked>
__attribute__((target("avx2"))) inline void
block_avx2(const std::uint16_t *const *rows, std::size_t count, std::size_t x,
           const kept_lanes &kept, const block_row &row, std::size_t block)
{
    const __m256i zero = _mm256_setzero_si256();
    strip_sums_avx2 sums{zero, zero, zero, zero};
    strip_avx2<masked>(rows, count, x, kept.low_half, &sums);
    strip_avx2<masked>(rows, count, x + 8, kept.high_half, &sums);
    row.energy[block] += total_u64_avx2(sums.energy);
    row.checker[block] += total_u64_avx2(sums.checker);
    row.brightness[block] += total_u32_avx2(sums.samples);
    row.clipped[block] +=
        static_cast<std::uint32_t>(total_u32_avx2(_mm256_sub_epi32(zero, sums.clipped)));
}

__attribute__((target("avx2"))) void block_rows_avx2(const std::uint16_t *const *rows,
                                                     std::size_t count, std::size_t n,
                                                     const block_row &row)
{
    const std::size_t end = n - 1;
    const kept_lanes every = last_lanes(block_side);
    std::size_t block = 0;
    for (std::size_t p = 1; p < end; p += block_side, ++block) {
        const std::size_t pixels = end - p < block_side ? end - p : block_side;
        if (pixels == block_side) {
            block_avx2<false>(rows, count, p, every, row, block);
        } else if (p > block_side) {
            block_avx2<true>(rows, count, end - block_side, last_lanes(pixels), row, block);
        } else {
            short_strip(rows, count, p, end, row, block);
            continue;
        }
        row.count[block] += static_cast<std::uint32_t>(pixels * (count - 2));
    }
}

// The same for 16 pixels of 8-bit rows, in 16-bit lanes.
__attribute__((target("avx2"))) inline across_avx2 narrow_across_of(const std::uint8_t *r,
                                                                    std::size_t x)
{
    const __m256i left = load16_u8(r + x - 1);
    const __m256i mid = load16_u8(r + x);
    const __m256i right = load16_u8(r + x + 1);
    const __m256i outer = _mm256_add_epi16(left, right);
    const __m256i twice = _mm256_add_epi16(mid, mid);
    return across_avx2{_mm256_sub_epi16(right, left), _mm256_add_epi16(outer, twice),
                       _mm256_sub_epi16(outer, twice), mid};
}

// The squares in 32-bit lanes, the samples (16 rows of 255 at most) and
// clipped ones (as -1 each) in 16-bit lanes.
template <bool masked>
__attribute__((target("avx2"))) inline void
narrow_block_avx2(const std::uint8_t *const *rows, std::size_t count, std::size_t x, __m256i keep,
                  const block_row &row, std::size_t block)
{
    const __m256i top = _mm256_set1_epi16(255);
    __m256i e = _mm256_setzero_si256();
    __m256i m = _mm256_setzero_si256();
    __m256i samples = _mm256_setzero_si256();
    __m256i clipped = _mm256_setzero_si256();
    across_avx2 a = narrow_across_of(rows[0], x);
    across_avx2 b = narrow_across_of(rows[1], x);
    __m256i t_ab = _mm256_add_epi16(a.difference, b.difference);
    __m256i u_ab = _mm256_sub_epi16(b.second, a.second);
    for (std::size_t k = 2; k < count; ++k) {
        const across_avx2 c = narrow_across_of(rows[k], x);
        const __m256i t_bc = _mm256_add_epi16(b.difference, c.difference);
        const __m256i u_bc = _mm256_sub_epi16(c.second, b.second);
        __m256i gx = _mm256_add_epi16(t_ab, t_bc);
        __m256i gy = _mm256_sub_epi16(c.smooth, a.smooth);
        __m256i ck = _mm256_sub_epi16(u_bc, u_ab);
        __m256i at = b.mid;
        if constexpr (masked) {
            gx = _mm256_and_si256(gx, keep);
            gy = _mm256_and_si256(gy, keep);
            ck = _mm256_and_si256(ck, keep);
            at = _mm256_and_si256(at, keep);
        }
        e = _mm256_add_epi32(
            e, _mm256_add_epi32(_mm256_madd_epi16(gx, gx), _mm256_madd_epi16(gy, gy)));
        m = _mm256_add_epi32(m, _mm256_madd_epi16(ck, ck));
        samples = _mm256_add_epi16(samples, at);
        clipped = _mm256_add_epi16(clipped, _mm256_cmpeq_epi16(at, top));
        a = b;
        b = c;
        t_ab = t_bc;
        u_ab = u_bc;
    }
    // The four sums' totals at once, by a tree of unpacks and adds (each
    // fits 32 bits); the 16-bit lanes (at most 16 x 255) summed in pairs
    // first.
    const __m256i pairs_of = _mm256_set1_epi16(1);
    const __m256i s = _mm256_madd_epi16(samples, pairs_of);
    const __m256i c =
        _mm256_madd_epi16(_mm256_sub_epi16(_mm256_setzero_si256(), clipped), pairs_of);
    const __m256i em = _mm256_add_epi32(_mm256_unpacklo_epi32(e, m), _mm256_unpackhi_epi32(e, m));
    const __m256i sc = _mm256_add_epi32(_mm256_unpacklo_epi32(s, c), _mm256_unpackhi_epi32(s, c));
    const __m256i all =
        _mm256_add_epi32(_mm256_unpacklo_epi64(em, sc), _mm256_unpackhi_epi64(em, sc));
    std::uint32_t totals[4];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(totals),
                     _mm_add_epi32(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1)));
    row.energy[block] += eight_bit_square * totals[0];
    row.checker[block] += eight_bit_square * totals[1];
    row.brightness[block] += eight_bit_scale * totals[2];
    row.clipped[block] += totals[3];
}

// The block of 8-bit rows from pixel p on (of the rows' interior 1 ... n
// - 2), by the AVX2 kernel.
__attribute__((target("avx2"))) inline void
narrow_block_at_avx2(const std::uint8_t *const *rows, std::size_t count, std::size_t n,
                     std::size_t p, const block_row &row, std::size_t block)
{
    const std::size_t end = n - 1;
    const std::size_t pixels = end - p < block_side ? end - p : block_side;
    if (pixels == block_side) {
        narrow_block_avx2<false>(rows, count, p, _mm256_setzero_si256(), row, block);
    } else if (p > block_side) {
        narrow_block_avx2<true>(rows, count, end - block_side, last_lanes(pixels).pixels, row,
                                block);
    } else {
        short_narrow_strip(rows, count, p, end, row, block);
        return;
    }
    row.count[block] += static_cast<std::uint32_t>(pixels * (count - 2));
}

__attribute__((target("avx2"))) void narrow_block_rows_avx2(const std::uint8_t *const *rows,
                                                            std::size_t count, std::size_t n,
                                                            const block_row &row)
{
    std::size_t block = 0;
    for (std::size_t p = 1; p < n - 1; p += block_side, ++block) {
        narrow_block_at_avx2(rows, count, n, p, row, block);
    }
}

#endif

// The AVX-512 kernel: for 16-bit rows 16 lanes of 32 bits, a whole block a
// register; for 8-bit rows 32 lanes of 16 bits, two blocks.
#if VORNELFOCUS_HAS_AVX512_KERNEL

// The AVX2 kernel's strip (strip_avx2), 16 pixels wide.
struct across_avx512 {
    __m512i difference;
    __m512i smooth;
    __m512i second;
    __m512i mid;
};

__attribute__((target("avx512f"))) inline __m512i widen16(const std::uint16_t *p)
{
    return _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)));
}

__attribute__((target("avx512f"))) inline across_avx512 across_of_avx512(const std::uint16_t *r,
                                                                         std::size_t x)
{
    const __m512i left = widen16(r + x - 1);
    const __m512i mid = widen16(r + x);
    const __m512i right = widen16(r + x + 1);
    const __m512i outer = _mm512_add_epi32(left, right);
    const __m512i twice = _mm512_add_epi32(mid, mid);
    return across_avx512{_mm512_sub_epi32(right, left), _mm512_add_epi32(outer, twice),
                         _mm512_sub_epi32(outer, twice), mid};
}

// The squares of sixteen signed lanes, added pairwise as eight 64-bit lanes.
__attribute__((target("avx512f"))) inline __m512i squares_avx512(__m512i v)
{
    const __m512i odd_lanes = _mm512_srli_epi64(v, 32);
    return _mm512_add_epi64(_mm512_mul_epi32(v, v), _mm512_mul_epi32(odd_lanes, odd_lanes));
}

// The block of the 16 pixels from x on, the lanes of keep counted (others
// are set to 0 before they are squared or summed).
template <bool masked>
__attribute__((target("avx512f"))) inline void
block_avx512(const std::uint16_t *const *rows, std::size_t count, std::size_t x, __mmask16 keep,
             const block_row &row, std::size_t block)
{
    const __m512i top = _mm512_set1_epi32(65535);
    const __m512i one = _mm512_set1_epi32(1);
    across_avx512 a = across_of_avx512(rows[0], x);
    across_avx512 b = across_of_avx512(rows[1], x);
    __m512i t_ab = _mm512_add_epi32(a.difference, b.difference);
    __m512i u_ab = _mm512_sub_epi32(b.second, a.second);
    __m512i e = _mm512_setzero_si512();
    __m512i m = _mm512_setzero_si512();
    __m512i samples = _mm512_setzero_si512();
    __m512i clipped = _mm512_setzero_si512();
    for (std::size_t k = 2; k < count; ++k) {
        const across_avx512 c = across_of_avx512(rows[k], x);
        const __m512i t_bc = _mm512_add_epi32(b.difference, c.difference);
        const __m512i u_bc = _mm512_sub_epi32(c.second, b.second);
        __m512i gx = _mm512_add_epi32(t_ab, t_bc);
        __m512i gy = _mm512_sub_epi32(c.smooth, a.smooth);
        __m512i ck = _mm512_sub_epi32(u_bc, u_ab);
        __m512i at = b.mid;
        if constexpr (masked) {
            gx = _mm512_maskz_mov_epi32(keep, gx);
            gy = _mm512_maskz_mov_epi32(keep, gy);
            ck = _mm512_maskz_mov_epi32(keep, ck);
            at = _mm512_maskz_mov_epi32(keep, at);
        }
        e = _mm512_add_epi64(e, _mm512_add_epi64(squares_avx512(gx), squares_avx512(gy)));
        m = _mm512_add_epi64(m, squares_avx512(ck));
        samples = _mm512_add_epi32(samples, at);
        clipped = _mm512_mask_add_epi32(clipped, _mm512_cmpeq_epi32_mask(at, top), clipped, one);
        a = b;
        b = c;
        t_ab = t_bc;
        u_ab = u_bc;
    }
    // A lane's samples are at most 16 x 65535, their total below 2^25.
    row.energy[block] += static_cast<std::uint64_t>(_mm512_reduce_add_epi64(e));
    row.checker[block] += static_cast<std::uint64_t>(_mm512_reduce_add_epi64(m));
    row.brightness[block] += static_cast<std::uint32_t>(_mm512_reduce_add_epi32(samples));
    row.clipped[block] += static_cast<std::uint32_t>(_mm512_reduce_add_epi32(clipped));
}

__attribute__((target("avx512f"))) void block_rows_avx512(const std::uint16_t *const *rows,
                                                          std::size_t count, std::size_t n,
                                                          const block_row &row)
{
    const std::size_t end = n - 1;
    std::size_t block = 0;
    for (std::size_t p = 1; p < end; p += block_side, ++block) {
        const std::size_t pixels = end - p < block_side ? end - p : block_side;
        if (pixels == block_side) {
            block_avx512<false>(rows, count, p, 0xFFFF, row, block);
        } else if (p > block_side) {
            // The 16 pixels that end with the rows, of which the last count.
            const auto keep = static_cast<__mmask16>(0xFFFFu << (block_side - pixels));
            block_avx512<true>(rows, count, end - block_side, keep, row, block);
        } else {
            short_strip(rows, count, p, end, row, block);
            continue;
        }
        row.count[block] += static_cast<std::uint32_t>(pixels * (count - 2));
    }
}

// 8-bit rows, two whole blocks a register: the AVX2 kernel's
// (narrow_block_avx2) 32 pixels wide, the lower half of each register's
// lanes the first block's.
struct narrow_across_avx512 {
    __m512i difference;
    __m512i smooth;
    __m512i second;
    __m512i mid;
};

__attribute__((target("avx512f,avx512bw"))) inline __m512i load32_u8(const std::uint8_t *p)
{
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)));
}

// The responses across of a row whose samples left of, at and right of 32
// pixels are in 16-bit lanes (each at most 255).
__attribute__((target("avx512f,avx512bw"))) inline narrow_across_avx512
across_of_lanes(__m512i left, __m512i mid, __m512i right)
{
    const __m512i outer = _mm512_add_epi16(left, right);
    const __m512i twice = _mm512_add_epi16(mid, mid);
    return narrow_across_avx512{_mm512_sub_epi16(right, left), _mm512_add_epi16(outer, twice),
                                _mm512_sub_epi16(outer, twice), mid};
}

__attribute__((target("avx512f,avx512bw"))) inline narrow_across_avx512
narrow_across_of_avx512(const std::uint8_t *r, std::size_t x)
{
    return across_of_lanes(load32_u8(r + x - 1), load32_u8(r + x), load32_u8(r + x + 1));
}

// The totals of four registers of sixteen 32-bit lanes, the lower eight
// lanes of each one block's and the upper eight the next block's, summed
// as a tree of unpacks and adds (each block's totals fit 32 bits): out[4 h
// + i] is register i's for half h.
__attribute__((target("avx512f,avx512bw"))) inline void halves_totals(const __m512i (&v)[4],
                                                                      std::uint32_t out[8])
{
    const __m512i first =
        _mm512_add_epi32(_mm512_unpacklo_epi32(v[0], v[1]), _mm512_unpackhi_epi32(v[0], v[1]));
    const __m512i second =
        _mm512_add_epi32(_mm512_unpacklo_epi32(v[2], v[3]), _mm512_unpackhi_epi32(v[2], v[3]));
    // Each 128-bit lane of x holds the four registers' totals of its lanes.
    const __m512i x = _mm512_add_epi32(_mm512_unpacklo_epi64(first, second),
                                       _mm512_unpackhi_epi64(first, second));
    const __m512i totals = _mm512_add_epi32(_mm512_shuffle_i32x4(x, x, _MM_SHUFFLE(2, 0, 2, 0)),
                                            _mm512_shuffle_i32x4(x, x, _MM_SHUFFLE(3, 1, 3, 1)));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), _mm512_castsi512_si256(totals));
}

// Sixteen-bit lanes of at most 4080 each (16 rows of 255, positive as
// signed lanes) as 32-bit lanes, each the sum of a pair.
__attribute__((target("avx512f,avx512bw"))) inline __m512i pairs_u16(__m512i v)
{
    return _mm512_madd_epi16(v, _mm512_set1_epi16(1));
}

__attribute__((target("avx512f,avx512bw"))) void
narrow_pair_avx512(const std::uint8_t *const *rows, std::size_t count, std::size_t x,
                   const block_row &row, std::size_t block)
{
    const __m512i top = _mm512_set1_epi16(255);
    const __m512i one = _mm512_set1_epi16(1);
    __m512i e = _mm512_setzero_si512();
    __m512i m = _mm512_setzero_si512();
    __m512i samples = _mm512_setzero_si512();
    __m512i clipped = _mm512_setzero_si512();
    narrow_across_avx512 a = narrow_across_of_avx512(rows[0], x);
    narrow_across_avx512 b = narrow_across_of_avx512(rows[1], x);
    __m512i t_ab = _mm512_add_epi16(a.difference, b.difference);
    __m512i u_ab = _mm512_sub_epi16(b.second, a.second);
    for (std::size_t k = 2; k < count; ++k) {
        const narrow_across_avx512 c = narrow_across_of_avx512(rows[k], x);
        const __m512i t_bc = _mm512_add_epi16(b.difference, c.difference);
        const __m512i u_bc = _mm512_sub_epi16(c.second, b.second);
        const __m512i gx = _mm512_add_epi16(t_ab, t_bc);
        const __m512i gy = _mm512_sub_epi16(c.smooth, a.smooth);
        const __m512i ck = _mm512_sub_epi16(u_bc, u_ab);
        e = _mm512_add_epi32(
            e, _mm512_add_epi32(_mm512_madd_epi16(gx, gx), _mm512_madd_epi16(gy, gy)));
        m = _mm512_add_epi32(m, _mm512_madd_epi16(ck, ck));
        samples = _mm512_add_epi16(samples, b.mid);
        clipped = _mm512_mask_add_epi16(clipped, _mm512_cmpeq_epi16_mask(b.mid, top), clipped, one);
        a = b;
        b = c;
        t_ab = t_bc;
        u_ab = u_bc;
    }
    const __m512i parts[4] = {e, m, pairs_u16(samples), pairs_u16(clipped)};
    std::uint32_t totals[8];
    halves_totals(parts, totals);
    const auto pixels = static_cast<std::uint32_t>(block_side * (count - 2));
    for (std::size_t h = 0; h < 2; ++h) {
        const std::uint32_t *t = totals + 4 * h;
        row.energy[block + h] += eight_bit_square * t[0];
        row.checker[block + h] += eight_bit_square * t[1];
        row.brightness[block + h] += eight_bit_scale * t[2];
        row.clipped[block + h] += t[3];
        row.count[block + h] += pixels;
    }
}

__attribute__((target("avx512f,avx512bw"))) void
narrow_block_rows_avx512(const std::uint8_t *const *rows, std::size_t count, std::size_t n,
                         const block_row &row)
{
    const std::size_t end = n - 1;
    std::size_t block = 0;
    std::size_t p = 1;
    for (; end - p >= 2 * block_side; p += 2 * block_side, block += 2) {
        narrow_pair_avx512(rows, count, p, row, block);
    }
    for (; p < end; p += block_side, ++block) {
        narrow_block_at_avx2(rows, count, n, p, row, block);
    }
}

#endif

// The parts of a block_row, in its order, and the bytes each takes a block.
constexpr std::uint64_t part_bytes[] = {8, 8, 8, 4, 4};

std::uint64_t part_size(std::size_t part, std::uint64_t blocks)
{
    return (part_bytes[part] * blocks + 31) / 32 * 32;
}

} // namespace

std::uint64_t block_row_bytes(std::uint64_t blocks)
{
    std::uint64_t total = 0;
    for (std::size_t part = 0; part < sizeof part_bytes / sizeof part_bytes[0]; ++part) {
        total += part_size(part, blocks);
    }
    return total;
}

block_row block_row_at(unsigned char *memory, std::size_t blocks)
{
    unsigned char *parts[sizeof part_bytes / sizeof part_bytes[0]];
    for (std::size_t part = 0; part < sizeof part_bytes / sizeof part_bytes[0]; ++part) {
        parts[part] = memory;
        memory += static_cast<std::size_t>(part_size(part, blocks));
    }
    return block_row{
        reinterpret_cast<std::uint64_t *>(parts[0]), reinterpret_cast<std::uint64_t *>(parts[1]),
        reinterpret_cast<std::uint64_t *>(parts[2]), reinterpret_cast<std::uint32_t *>(parts[3]),
        reinterpret_cast<std::uint32_t *>(parts[4])};
}

void add_row_sums(const std::uint16_t *a, const std::uint16_t *b, const std::uint16_t *c,
                  std::size_t n, const block_row &row)
{
    if (n >= 3) {
        row_sums(a, b, c, n, row);
    }
}

void add_block_rows(const std::uint16_t *const *rows, std::size_t count, std::size_t n,
                    const block_row &row)
{
    if (n < 3 || count < 3) {
        return;
    }
    switch (chosen_kernel()) {
#if VORNELFOCUS_HAS_AVX512_KERNEL
    case gradient_kernel::avx512:
        block_rows_avx512(rows, count, n, row);
        return;
#endif
#if VORNELFOCUS_HAS_AVX2_KERNEL
    case gradient_kernel::avx2:
        block_rows_avx2(rows, count, n, row);
        return;
#endif
#if defined(__SSE2__)
    case gradient_kernel::sse2:
        block_rows_sse2(rows, count, n, row);
        return;
#endif
#if VORNELFOCUS_HAS_NEON_KERNEL
    case gradient_kernel::neon:
        block_rows_neon(rows, count, n, row);
        return;
#endif
    default:
        break;
    }
    for (std::size_t k = 1; k + 1 < count; ++k) {
        add_row_sums(rows[k - 1], rows[k], rows[k + 1], n, row);
    }
}

void add_narrow_block_rows(const std::uint8_t *const *rows, std::size_t count, std::size_t n,
                           const block_row &row)
{
    if (n < 3 || count < 3) {
        return;
    }
    switch (chosen_kernel()) {
#if VORNELFOCUS_HAS_AVX512_KERNEL
    case gradient_kernel::avx512:
        narrow_block_rows_avx512(rows, count, n, row);
        return;
#endif
#if VORNELFOCUS_HAS_AVX2_KERNEL
    case gradient_kernel::avx2:
        narrow_block_rows_avx2(rows, count, n, row);
        return;
#endif
#if defined(__SSE2__)
    case gradient_kernel::sse2:
        narrow_block_rows_sse2(rows, count, n, row);
        return;
#endif
#if VORNELFOCUS_HAS_NEON_KERNEL
    case gradient_kernel::neon:
        narrow_block_rows_neon(rows, count, n, row);
        return;
#endif
    default:
        break;
    }
    std::size_t block = 0;
    for (std::size_t p = 1; p < n - 1; p += block_side, ++block) {
        short_narrow_strip(rows, count, p, p + block_side < n - 1 ? p + block_side : n - 1, row,
                           block);
    }
}

namespace {

// The rows ahead are asked for a chunk of blocks at a time: the kernels
// sum the chunks in turn, and between two chunks a share of the rows'
// cache lines is asked for (into the second level cache, which holds a row
// of blocks of any width the pass takes in one go).
constexpr std::size_t chunk_blocks = 16;
constexpr std::size_t line_bytes = 64;

struct ahead_cursor {
    rows_ahead rows;
    std::size_t row;    // the row being asked for
    std::size_t offset; // its bytes asked for so far
    std::size_t lines;  // lines to ask for after each chunk
};

ahead_cursor start_ahead(const rows_ahead &rows, std::size_t chunks)
{
    const std::size_t lines =
        rows.first == nullptr ? 0 : rows.count * ((rows.bytes + line_bytes - 1) / line_bytes);
    return ahead_cursor{rows, 0, 0, (lines + chunks - 1) / chunks};
}

void ask_ahead(ahead_cursor *c)
{
    for (std::size_t k = 0; k < c->lines && c->row < c->rows.count; ++k) {
        __builtin_prefetch(c->rows.first + c->row * c->rows.stride + c->offset, 0, 2);
        c->offset += line_bytes;
        if (c->offset >= c->rows.bytes) {
            c->offset = 0;
            ++c->row;
        }
    }
}

// The block_row of the blocks from block on.
block_row blocks_from(const block_row &row, std::size_t block)
{
    return block_row{row.energy + block, row.checker + block, row.brightness + block,
                     row.clipped + block, row.count + block};
}

// The rows' blocks a chunk at a time, each chunk's pixels (and one column
// either side) handed to add as rows of their own; the last chunk takes the
// rest, at least a whole chunk, so that its short block is summed as it
// would be in one go.
template <typename sample>
void add_by_chunks(const sample *const *rows, std::size_t count, std::size_t n,
                   const block_row &row, const rows_ahead &ahead,
                   void (*add)(const sample *const *, std::size_t, std::size_t, const block_row &))
{
    const std::size_t blocks = (n - 2 + block_side - 1) / block_side;
    const std::size_t chunks = blocks / chunk_blocks > 1 ? blocks / chunk_blocks : 1;
    ahead_cursor cursor = start_ahead(ahead, chunks);
    const sample *chunk_rows[block_side + 2];
    for (std::size_t c = 0; c < chunks; ++c) {
        // The chunk's column 0 is the rows' column first.
        const std::size_t first = c * chunk_blocks * block_side;
        const std::size_t pixels = c + 1 < chunks ? chunk_blocks * block_side : n - 2 - first;
        for (std::size_t k = 0; k < count; ++k) {
            chunk_rows[k] = rows[k] + first;
        }
        add(chunk_rows, count, pixels + 2, blocks_from(row, c * chunk_blocks));
        ask_ahead(&cursor);
    }
}

} // namespace

void add_block_rows(const std::uint16_t *const *rows, std::size_t count, std::size_t n,
                    const block_row &row, const rows_ahead &ahead)
{
    if (n < 3 || count < 3) {
        return;
    }
    add_by_chunks<std::uint16_t>(rows, count, n, row, ahead, add_block_rows);
}

void add_narrow_block_rows(const std::uint8_t *const *rows, std::size_t count, std::size_t n,
                           const block_row &row, const rows_ahead &ahead)
{
    if (n < 3 || count < 3) {
        return;
    }
    add_by_chunks<std::uint8_t>(rows, count, n, row, ahead, add_narrow_block_rows);
}

bool gradient_narrow_rows()
{
    return chosen_kernel() != gradient_kernel::portable;
}

void clear_block_row(const block_row &row, std::size_t blocks)
{
    for (std::size_t b = 0; b < blocks; ++b) {
        row.energy[b] = 0;
        row.checker[b] = 0;
        row.brightness[b] = 0;
        row.clipped[b] = 0;
        row.count[b] = 0;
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
    case gradient_kernel::avx512:
#if VORNELFOCUS_HAS_AVX512_KERNEL
        __builtin_cpu_init();
        return green_sum_kernel_available(green_sum_kernel::avx2) &&
               __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
#else
        return false;
#endif
    case gradient_kernel::neon:
        return VORNELFOCUS_HAS_NEON_KERNEL != 0;
    default:
        return false;
    }
}

gradient_kernel chosen_gradient_kernel()
{
    return chosen_kernel();
}

void force_gradient_kernel(gradient_kernel kernel)
{
    g_forced_kernel = kernel;
}

} // namespace vornelfocus

// The gradient measure's coarse scale, fed by the measure's pass one row
// at a time: each row's samples summed four by four into the bins of its
// 4-row group (the group's first row sets them, the others add to them),
// and once three rows of bins are whole, the responses of the middle one.
//
// The portable code is the reference; the vector kernels (SSE2, AVX2,
// AVX-512, NEON) give the same integers, as every sum is exact:
// - A bin's sum is below 2^20, so a row's 4-sample sums and the bins are
//   32-bit lanes. 16-bit samples are summed in pairs by a signed multiply-
//   add of the samples less 32768 (each pair 65536 short, each bin of a
//   row 131072, put back once); 8-bit ones four at a time by the sums of
//   absolute differences against 0 (at most 1020). NEON adds neighbouring
//   lanes into wider ones.
// - The responses (at most 16 x 2^20 = 2^24 in size) are 32-bit lanes too,
//   their squares (below 2^48) unsigned 32 x 32 -> 64-bit products of the
//   sizes.
// Each kernel also copies the row where the pass asks it to, so that a
// row it keeps apart is read from the image once.
#include "measures/gradient_coarse.h"

#include "measures/gradient_noise.h"
#include "measures/vector_intrinsics.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__aarch64__)
#include <arm_neon.h>
#define VORNELFOCUS_HAS_NEON_KERNEL 1
#else
#define VORNELFOCUS_HAS_NEON_KERNEL 0
#endif

namespace vornelfocus {

namespace {

std::uint64_t aligned(std::uint64_t bytes)
{
    return (bytes + 31) / 32 * 32;
}

// A bin's sum is below 2^20: its responses (16 bins weighed 1 or 2 with
// either sign) are below 2^24 in size, their squares and the two
// directions' sum below 2^49, and a block's 16 bins below 2^53.
using bin_sum = coarse_bin_sum;

constexpr std::size_t bins_a_block = gradient_block_side / coarse_bin_side;

// Rows of 8-bit samples count each as sample x 257 (the 16-bit scale).
template <typename sample>
constexpr bin_sum scale_of = sizeof(sample) == 1 ? 257u : 1u;

// Bins from ... bins - 1 of the row in place place (0 ... 3) of its group.
template <typename sample>
void row_bins(const sample *row, std::size_t from, std::size_t bins, std::size_t place,
              bin_sum *sums)
{
    for (std::size_t j = from; j < bins; ++j) {
        const sample *s = row + coarse_bin_side * j;
        const bin_sum sum = bin_sum{s[0]} + s[1] + s[2] + s[3];
        if (place == 0) {
            sums[j] = sum;
        } else if (place + 1 < coarse_bin_side) {
            sums[j] += sum;
        } else {
            sums[j] = scale_of<sample> * (sums[j] + sum);
        }
    }
}

// The squared responses, both directions, of bin j of the middle row (b)
// between rows a and c.
std::uint64_t bin_energy(const bin_sum *a, const bin_sum *b, const bin_sum *c, std::size_t j)
{
    // Second differences, [1 -2 1] one way and [1 2 1] the other: a slope
    // (light falling off across the frame) gives none.
    const std::int64_t up = a[j - 1] + 2 * static_cast<std::int64_t>(a[j]) + a[j + 1];
    const std::int64_t middle = b[j - 1] + 2 * static_cast<std::int64_t>(b[j]) + b[j + 1];
    const std::int64_t low = c[j - 1] + 2 * static_cast<std::int64_t>(c[j]) + c[j + 1];
    const std::int64_t left = a[j - 1] + 2 * static_cast<std::int64_t>(b[j - 1]) + c[j - 1];
    const std::int64_t centre = a[j] + 2 * static_cast<std::int64_t>(b[j]) + c[j];
    const std::int64_t right = a[j + 1] + 2 * static_cast<std::int64_t>(b[j + 1]) + c[j + 1];
    const std::int64_t across = left - 2 * centre + right;
    const std::int64_t down = up - 2 * middle + low;
    return static_cast<std::uint64_t>(across * across + down * down);
}

// Block x takes the bins from bins_a_block x on, the last one every bin to
// the end (the first bin and the last have no neighbour on one side).
std::size_t first_bin_of(std::size_t x)
{
    return x == 0 ? 1 : bins_a_block * x;
}

std::size_t end_bin_of(std::size_t x, std::size_t bins, std::size_t blocks_across)
{
    return x + 1 == blocks_across ? bins - 1 : std::min(bins - 1, bins_a_block * (x + 1));
}

void add_to_block(coarse_block *block, std::uint64_t energy, std::size_t first, std::size_t end)
{
    if (end > first) {
        block->energy += energy;
        block->bins += static_cast<std::uint32_t>(end - first);
    }
}

// The responses of the bins of the middle row (b) between rows a and c,
// added to the blocks they lie in.
void response_row(const bin_sum *a, const bin_sum *b, const bin_sum *c, std::size_t bins,
                  coarse_block *block_row, std::size_t blocks_across)
{
    for (std::size_t x = 0; x < blocks_across; ++x) {
        const std::size_t first = first_bin_of(x);
        const std::size_t end = end_bin_of(x, bins, blocks_across);
        std::uint64_t energy = 0;
        for (std::size_t j = first; j < end; ++j) {
            energy += bin_energy(a, b, c, j);
        }
        add_to_block(block_row + x, energy, first, end);
    }
}

// The energies of bins j ... j + 3, added up, by a kernel.
using four_bin_energy = std::uint64_t (*)(const bin_sum *, const bin_sum *, const bin_sum *,
                                          std::size_t);

// The responses of blocks from ... end_block - 1, as response_row gives
// them, four bins at a time by four.
template <four_bin_energy four>
void blocks_response(const bin_sum *a, const bin_sum *b, const bin_sum *c, std::size_t bins,
                     coarse_block *block_row, std::size_t blocks_across, std::size_t from,
                     std::size_t end_block)
{
    for (std::size_t x = from; x < end_block; ++x) {
        const std::size_t first = first_bin_of(x);
        const std::size_t end = end_bin_of(x, bins, blocks_across);
        std::uint64_t energy = 0;
        std::size_t j = first;
        for (; j + 4 <= end; j += 4) {
            energy += four(a, b, c, j);
        }
        for (; j < end; ++j) {
            energy += bin_energy(a, b, c, j);
        }
        add_to_block(block_row + x, energy, first, end);
    }
}

#if defined(__SSE2__)

inline __m128i load4(const bin_sum *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// a + 2 b + c, lane by lane.
inline __m128i smooth_sse2(__m128i a, __m128i b, __m128i c)
{
    return _mm_add_epi32(_mm_add_epi32(a, c), _mm_add_epi32(b, b));
}

// a - 2 b + c.
inline __m128i second_sse2(__m128i a, __m128i b, __m128i c)
{
    return _mm_sub_epi32(_mm_add_epi32(a, c), _mm_add_epi32(b, b));
}

// The squares of four signed lanes (below 2^24 in size), added pairwise as
// two 64-bit lanes.
inline __m128i squares_sse2(__m128i v)
{
    const __m128i sign = _mm_srai_epi32(v, 31);
    const __m128i size = _mm_sub_epi32(_mm_xor_si128(v, sign), sign);
    const __m128i odd = _mm_srli_epi64(size, 32);
    return _mm_add_epi64(_mm_mul_epu32(size, size), _mm_mul_epu32(odd, odd));
}

inline std::uint64_t total_sse2(__m128i v)
{
    v = _mm_add_epi64(v, _mm_unpackhi_epi64(v, v));
    std::uint64_t total = 0;
    _mm_storel_epi64(reinterpret_cast<__m128i *>(&total), v);
    return total;
}

// bin_energy of bins j ... j + 3, added up.
std::uint64_t four_bin_energy_sse2(const bin_sum *a, const bin_sum *b, const bin_sum *c,
                                   std::size_t j)
{
    const __m128i a0 = load4(a + j - 1);
    const __m128i a1 = load4(a + j);
    const __m128i a2 = load4(a + j + 1);
    const __m128i b0 = load4(b + j - 1);
    const __m128i b1 = load4(b + j);
    const __m128i b2 = load4(b + j + 1);
    const __m128i c0 = load4(c + j - 1);
    const __m128i c1 = load4(c + j);
    const __m128i c2 = load4(c + j + 1);
    const __m128i across =
        second_sse2(smooth_sse2(a0, b0, c0), smooth_sse2(a1, b1, c1), smooth_sse2(a2, b2, c2));
    const __m128i down =
        second_sse2(smooth_sse2(a0, a1, a2), smooth_sse2(b0, b1, b2), smooth_sse2(c0, c1, c2));
    return total_sse2(_mm_add_epi64(squares_sse2(across), squares_sse2(down)));
}

void response_row_sse2(const bin_sum *a, const bin_sum *b, const bin_sum *c, std::size_t bins,
                       coarse_block *block_row, std::size_t blocks_across)
{
    blocks_response<four_bin_energy_sse2>(a, b, c, bins, block_row, blocks_across, 0,
                                          blocks_across);
}

// A row's bin sums of a vector's bins into sums, as row_bins does.
template <typename sample>
inline void finish_bins_sse2(__m128i row_sums, std::size_t place, bin_sum *sums)
{
    auto *to = reinterpret_cast<__m128i *>(sums);
    if (place == 0) {
        _mm_storeu_si128(to, row_sums);
        return;
    }
    __m128i total = _mm_add_epi32(_mm_loadu_si128(to), row_sums);
    if (sizeof(sample) == 1 && place + 1 == coarse_bin_side) {
        total = _mm_add_epi32(_mm_slli_epi32(total, 8), total);
    }
    _mm_storeu_si128(to, total);
}

// The 4 bins of 16 16-bit samples, copied to out if copy.
template <bool copy>
inline __m128i four_bins_sse2(const std::uint16_t *row, std::uint16_t *out)
{
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + 8));
    if constexpr (copy) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), v0);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), v1);
    }
    const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i p0 = _mm_madd_epi16(_mm_xor_si128(v0, bias), ones);
    const __m128i p1 = _mm_madd_epi16(_mm_xor_si128(v1, bias), ones);
    const __m128 f0 = _mm_castsi128_ps(p0);
    const __m128 f1 = _mm_castsi128_ps(p1);
    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(f0, f1, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(f0, f1, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_add_epi32(_mm_add_epi32(even, odd), _mm_set1_epi32(4 * 32768));
}

// The 4 bins of 16 8-bit samples.
template <bool copy>
inline __m128i four_bins_sse2(const std::uint8_t *row, std::uint8_t *out)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row));
    if constexpr (copy) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), v);
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i low_half = _mm_set_epi32(0, -1, 0, -1);
    const __m128i even = _mm_sad_epu8(_mm_and_si128(v, low_half), zero);
    const __m128i odd = _mm_sad_epu8(_mm_srli_epi64(v, 32), zero);
    return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
}

// The whole vectors' bins of a row, as row_bins does, copying their
// samples to out if copy; answers the bins done.
template <bool copy, typename sample>
std::size_t row_bins_sse2(const sample *row, std::size_t bins, std::size_t place, bin_sum *sums,
                          sample *out)
{
    std::size_t j = 0;
    for (; j + 4 <= bins; j += 4) {
        const std::size_t x = coarse_bin_side * j;
        finish_bins_sse2<sample>(four_bins_sse2<copy>(row + x, copy ? out + x : nullptr), place,
                                 sums + j);
    }
    return j;
}

#endif

#if VORNELFOCUS_HAS_AVX2_KERNEL

// The blocks after the first whose bins_a_block bins all have both
// neighbours in the row, the last block left out (it may take more):
// blocks 1 ... whole_blocks_end - 1, which the wider kernels take a few at
// a time.
std::size_t whole_blocks_end(std::size_t bins, std::size_t blocks_across)
{
    return std::max<std::size_t>(1, std::min(blocks_across - 1, (bins - 1) / bins_a_block));
}

// The energies of count whole blocks from block_row on, each bins_a_block
// bins.
void add_whole_blocks(const std::uint64_t *energy, std::size_t count, coarse_block *block_row)
{
    for (std::size_t k = 0; k < count; ++k) {
        block_row[k].energy += energy[k];
        block_row[k].bins += bins_a_block;
    }
}

__attribute__((target("avx2"))) inline __m256i load8(const bin_sum *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

__attribute__((target("avx2"))) inline __m256i smooth_avx2(__m256i a, __m256i b, __m256i c)
{
    return _mm256_add_epi32(_mm256_add_epi32(a, c), _mm256_add_epi32(b, b));
}

__attribute__((target("avx2"))) inline __m256i second_avx2(__m256i a, __m256i b, __m256i c)
{
    return _mm256_sub_epi32(_mm256_add_epi32(a, c), _mm256_add_epi32(b, b));
}

// The squares of eight signed lanes (below 2^24 in size), added pairwise
// as four 64-bit lanes.
__attribute__((target("avx2"))) inline __m256i squares_avx2(__m256i v)
{
    const __m256i size = _mm256_abs_epi32(v);
    const __m256i odd = _mm256_srli_epi64(size, 32);
    return _mm256_add_epi64(_mm256_mul_epu32(size, size), _mm256_mul_epu32(odd, odd));
}

// The responses, both directions, of bins j ... j + 7 squared, as four
// 64-bit lanes of two bins each.
__attribute__((target("avx2"))) inline __m256i
eight_bin_energy_avx2(const bin_sum *a, const bin_sum *b, const bin_sum *c, std::size_t j)
{
    const __m256i a0 = load8(a + j - 1);
    const __m256i a1 = load8(a + j);
    const __m256i a2 = load8(a + j + 1);
    const __m256i b0 = load8(b + j - 1);
    const __m256i b1 = load8(b + j);
    const __m256i b2 = load8(b + j + 1);
    const __m256i c0 = load8(c + j - 1);
    const __m256i c1 = load8(c + j);
    const __m256i c2 = load8(c + j + 1);
    const __m256i across =
        second_avx2(smooth_avx2(a0, b0, c0), smooth_avx2(a1, b1, c1), smooth_avx2(a2, b2, c2));
    const __m256i down =
        second_avx2(smooth_avx2(a0, a1, a2), smooth_avx2(b0, b1, b2), smooth_avx2(c0, c1, c2));
    return _mm256_add_epi64(squares_avx2(across), squares_avx2(down));
}

// Two whole blocks at a time.
__attribute__((target("avx2"))) void response_row_avx2(const bin_sum *a, const bin_sum *b,
                                                       const bin_sum *c, std::size_t bins,
                                                       coarse_block *block_row,
                                                       std::size_t blocks_across)
{
    const std::size_t whole_end = whole_blocks_end(bins, blocks_across);
    std::size_t x = 1;
    for (; x + 2 <= whole_end; x += 2) {
        const __m256i pairs = eight_bin_energy_avx2(a, b, c, bins_a_block * x);
        const __m256i blocks = _mm256_add_epi64(pairs, _mm256_srli_si256(pairs, 8));
        alignas(32) std::uint64_t lanes[4];
        _mm256_store_si256(reinterpret_cast<__m256i *>(lanes), blocks);
        const std::uint64_t energy[2] = {lanes[0], lanes[2]};
        add_whole_blocks(energy, 2, block_row + x);
    }
    blocks_response<four_bin_energy_sse2>(a, b, c, bins, block_row, blocks_across, 0, 1);
    blocks_response<four_bin_energy_sse2>(a, b, c, bins, block_row, blocks_across, x,
                                          blocks_across);
}

template <typename sample>
__attribute__((target("avx2"))) inline void finish_bins_avx2(__m256i row_sums, std::size_t place,
                                                             bin_sum *sums)
{
    auto *to = reinterpret_cast<__m256i *>(sums);
    if (place == 0) {
        _mm256_storeu_si256(to, row_sums);
        return;
    }
    __m256i total = _mm256_add_epi32(_mm256_loadu_si256(to), row_sums);
    if (sizeof(sample) == 1 && place + 1 == coarse_bin_side) {
        total = _mm256_add_epi32(_mm256_slli_epi32(total, 8), total);
    }
    _mm256_storeu_si256(to, total);
}

// The 8 bins of 32 16-bit samples.
template <bool copy>
__attribute__((target("avx2"))) inline __m256i eight_bins_avx2(const std::uint16_t *row,
                                                               std::uint16_t *out)
{
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + 16));
    if constexpr (copy) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), v0);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 16), v1);
    }
    const __m256i bias = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i p0 = _mm256_madd_epi16(_mm256_xor_si256(v0, bias), ones);
    const __m256i p1 = _mm256_madd_epi16(_mm256_xor_si256(v1, bias), ones);
    // Bins 0 1 4 5 | 2 3 6 7, put in order.
    const __m256i mixed = _mm256_hadd_epi32(p0, p1);
    const __m256i in_order = _mm256_permute4x64_epi64(mixed, _MM_SHUFFLE(3, 1, 2, 0));
    return _mm256_add_epi32(in_order, _mm256_set1_epi32(4 * 32768));
}

// The 8 bins of 32 8-bit samples.
template <bool copy>
__attribute__((target("avx2"))) inline __m256i eight_bins_avx2(const std::uint8_t *row,
                                                               std::uint8_t *out)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row));
    if constexpr (copy) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), v);
    }
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low_half = _mm256_set1_epi64x(0xffffffff);
    const __m256i even = _mm256_sad_epu8(_mm256_and_si256(v, low_half), zero);
    const __m256i odd = _mm256_sad_epu8(_mm256_srli_epi64(v, 32), zero);
    return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
}

template <bool copy, typename sample>
__attribute__((target("avx2"))) std::size_t
row_bins_avx2(const sample *row, std::size_t bins, std::size_t place, bin_sum *sums, sample *out)
{
    std::size_t j = 0;
    for (; j + 8 <= bins; j += 8) {
        const std::size_t x = coarse_bin_side * j;
        finish_bins_avx2<sample>(eight_bins_avx2<copy>(row + x, copy ? out + x : nullptr), place,
                                 sums + j);
    }
    return j;
}

#endif

#if VORNELFOCUS_HAS_AVX512_KERNEL

__attribute__((target("avx512f"))) inline __m512i smooth_avx512(__m512i a, __m512i b, __m512i c)
{
    return _mm512_add_epi32(_mm512_add_epi32(a, c), _mm512_add_epi32(b, b));
}

__attribute__((target("avx512f"))) inline __m512i second_avx512(__m512i a, __m512i b, __m512i c)
{
    return _mm512_sub_epi32(_mm512_add_epi32(a, c), _mm512_add_epi32(b, b));
}

__attribute__((target("avx512f"))) inline __m512i squares_avx512(__m512i v)
{
    const __m512i size = _mm512_abs_epi32(v);
    const __m512i odd = _mm512_srli_epi64(size, 32);
    return _mm512_add_epi64(_mm512_mul_epu32(size, size), _mm512_mul_epu32(odd, odd));
}

// Four whole blocks at a time.
__attribute__((target("avx512f"))) void response_row_avx512(const bin_sum *a, const bin_sum *b,
                                                            const bin_sum *c, std::size_t bins,
                                                            coarse_block *block_row,
                                                            std::size_t blocks_across)
{
    const std::size_t whole_end = whole_blocks_end(bins, blocks_across);
    std::size_t x = 1;
    for (; x + 4 <= whole_end; x += 4) {
        const std::size_t j = bins_a_block * x;
        const __m512i a0 = _mm512_loadu_si512(a + j - 1);
        const __m512i a1 = _mm512_loadu_si512(a + j);
        const __m512i a2 = _mm512_loadu_si512(a + j + 1);
        const __m512i b0 = _mm512_loadu_si512(b + j - 1);
        const __m512i b1 = _mm512_loadu_si512(b + j);
        const __m512i b2 = _mm512_loadu_si512(b + j + 1);
        const __m512i c0 = _mm512_loadu_si512(c + j - 1);
        const __m512i c1 = _mm512_loadu_si512(c + j);
        const __m512i c2 = _mm512_loadu_si512(c + j + 1);
        const __m512i across = second_avx512(smooth_avx512(a0, b0, c0), smooth_avx512(a1, b1, c1),
                                             smooth_avx512(a2, b2, c2));
        const __m512i down = second_avx512(smooth_avx512(a0, a1, a2), smooth_avx512(b0, b1, b2),
                                           smooth_avx512(c0, c1, c2));
        const __m512i pairs = _mm512_add_epi64(squares_avx512(across), squares_avx512(down));
        const __m512i blocks = _mm512_add_epi64(pairs, _mm512_shuffle_epi32(pairs, _MM_PERM_BADC));
        alignas(64) std::uint64_t lanes[8];
        _mm512_store_si512(lanes, blocks);
        const std::uint64_t energy[4] = {lanes[0], lanes[2], lanes[4], lanes[6]};
        add_whole_blocks(energy, 4, block_row + x);
    }
    blocks_response<four_bin_energy_sse2>(a, b, c, bins, block_row, blocks_across, 0, 1);
    blocks_response<four_bin_energy_sse2>(a, b, c, bins, block_row, blocks_across, x,
                                          blocks_across);
}

template <typename sample>
__attribute__((target("avx512f,avx512bw"))) inline void
finish_bins_avx512(__m512i row_sums, std::size_t place, bin_sum *sums)
{
    if (place == 0) {
        _mm512_storeu_si512(sums, row_sums);
        return;
    }
    __m512i total = _mm512_add_epi32(_mm512_loadu_si512(sums), row_sums);
    if (sizeof(sample) == 1 && place + 1 == coarse_bin_side) {
        total = _mm512_add_epi32(_mm512_slli_epi32(total, 8), total);
    }
    _mm512_storeu_si512(sums, total);
}

// The 16 bins of 64 16-bit samples.
template <bool copy>
__attribute__((target("avx512f,avx512bw"))) inline __m512i
sixteen_bins_avx512(const std::uint16_t *row, std::uint16_t *out)
{
    const __m512i v0 = _mm512_loadu_si512(row);
    const __m512i v1 = _mm512_loadu_si512(row + 32);
    if constexpr (copy) {
        _mm512_storeu_si512(out, v0);
        _mm512_storeu_si512(out + 32, v1);
    }
    const __m512i bias = _mm512_set1_epi16(static_cast<short>(0x8000));
    const __m512i ones = _mm512_set1_epi16(1);
    const __m512i p0 = _mm512_madd_epi16(_mm512_xor_si512(v0, bias), ones);
    const __m512i p1 = _mm512_madd_epi16(_mm512_xor_si512(v1, bias), ones);
    const __m512i even_lanes =
        _mm512_set_epi32(30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i odd_lanes =
        _mm512_set_epi32(31, 29, 27, 25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1);
    const __m512i even = _mm512_permutex2var_epi32(p0, even_lanes, p1);
    const __m512i odd = _mm512_permutex2var_epi32(p0, odd_lanes, p1);
    return _mm512_add_epi32(_mm512_add_epi32(even, odd), _mm512_set1_epi32(4 * 32768));
}

// The 16 bins of 64 8-bit samples.
template <bool copy>
__attribute__((target("avx512f,avx512bw"))) inline __m512i
sixteen_bins_avx512(const std::uint8_t *row, std::uint8_t *out)
{
    const __m512i v = _mm512_loadu_si512(row);
    if constexpr (copy) {
        _mm512_storeu_si512(out, v);
    }
    const __m512i zero = _mm512_setzero_si512();
    const __m512i low_half = _mm512_set1_epi64(0xffffffff);
    const __m512i even = _mm512_sad_epu8(_mm512_and_si512(v, low_half), zero);
    const __m512i odd = _mm512_sad_epu8(_mm512_srli_epi64(v, 32), zero);
    return _mm512_or_si512(even, _mm512_slli_epi64(odd, 32));
}

template <bool copy, typename sample>
__attribute__((target("avx512f,avx512bw"))) std::size_t
row_bins_avx512(const sample *row, std::size_t bins, std::size_t place, bin_sum *sums, sample *out)
{
    std::size_t j = 0;
    for (; j + 16 <= bins; j += 16) {
        const std::size_t x = coarse_bin_side * j;
        finish_bins_avx512<sample>(sixteen_bins_avx512<copy>(row + x, copy ? out + x : nullptr),
                                   place, sums + j);
    }
    return j;
}

#endif

#if VORNELFOCUS_HAS_NEON_KERNEL

inline int32x4_t load4_neon(const bin_sum *p)
{
    return vreinterpretq_s32_u32(vld1q_u32(p));
}

inline int32x4_t smooth_neon(int32x4_t a, int32x4_t b, int32x4_t c)
{
    return vaddq_s32(vaddq_s32(a, c), vaddq_s32(b, b));
}

inline int32x4_t second_neon(int32x4_t a, int32x4_t b, int32x4_t c)
{
    return vsubq_s32(vaddq_s32(a, c), vaddq_s32(b, b));
}

// The squares of four signed lanes, added pairwise as two 64-bit lanes.
inline int64x2_t squares_neon(int32x4_t v)
{
    return vaddq_s64(vmull_s32(vget_low_s32(v), vget_low_s32(v)), vmull_high_s32(v, v));
}

std::uint64_t four_bin_energy_neon(const bin_sum *a, const bin_sum *b, const bin_sum *c,
                                   std::size_t j)
{
    const int32x4_t a0 = load4_neon(a + j - 1);
    const int32x4_t a1 = load4_neon(a + j);
    const int32x4_t a2 = load4_neon(a + j + 1);
    const int32x4_t b0 = load4_neon(b + j - 1);
    const int32x4_t b1 = load4_neon(b + j);
    const int32x4_t b2 = load4_neon(b + j + 1);
    const int32x4_t c0 = load4_neon(c + j - 1);
    const int32x4_t c1 = load4_neon(c + j);
    const int32x4_t c2 = load4_neon(c + j + 1);
    const int32x4_t across =
        second_neon(smooth_neon(a0, b0, c0), smooth_neon(a1, b1, c1), smooth_neon(a2, b2, c2));
    const int32x4_t down =
        second_neon(smooth_neon(a0, a1, a2), smooth_neon(b0, b1, b2), smooth_neon(c0, c1, c2));
    return static_cast<std::uint64_t>(
        vaddvq_s64(vaddq_s64(squares_neon(across), squares_neon(down))));
}

template <typename sample>
inline void finish_bins_neon(uint32x4_t row_sums, std::size_t place, bin_sum *sums)
{
    if (place == 0) {
        vst1q_u32(sums, row_sums);
        return;
    }
    uint32x4_t total = vaddq_u32(vld1q_u32(sums), row_sums);
    if (sizeof(sample) == 1 && place + 1 == coarse_bin_side) {
        total = vaddq_u32(vshlq_n_u32(total, 8), total);
    }
    vst1q_u32(sums, total);
}

// The 4 bins of 16 16-bit samples: pairs widened and added, then the
// pairs' pairs.
template <bool copy>
inline uint32x4_t four_bins_neon(const std::uint16_t *row, std::uint16_t *out)
{
    const uint16x8_t v0 = vld1q_u16(row);
    const uint16x8_t v1 = vld1q_u16(row + 8);
    if constexpr (copy) {
        vst1q_u16(out, v0);
        vst1q_u16(out + 8, v1);
    }
    return vpaddq_u32(vpaddlq_u16(v0), vpaddlq_u16(v1));
}

template <bool copy>
inline uint32x4_t four_bins_neon(const std::uint8_t *row, std::uint8_t *out)
{
    const uint8x16_t v = vld1q_u8(row);
    if constexpr (copy) {
        vst1q_u8(out, v);
    }
    return vpaddlq_u16(vpaddlq_u8(v));
}

template <bool copy, typename sample>
std::size_t row_bins_neon(const sample *row, std::size_t bins, std::size_t place, bin_sum *sums,
                          sample *out)
{
    std::size_t j = 0;
    for (; j + 4 <= bins; j += 4) {
        const std::size_t x = coarse_bin_side * j;
        finish_bins_neon<sample>(four_bins_neon<copy>(row + x, copy ? out + x : nullptr), place,
                                 sums + j);
    }
    return j;
}

#endif

// The bins of the row by the pass's kernel, as row_bins does, copying
// their samples to out if copy; answers the bins done, the rest left to
// the portable code.
template <bool copy, typename sample>
std::size_t kernel_row_bins(gradient_kernel kernel, const sample *row, std::size_t bins,
                            std::size_t place, bin_sum *sums, sample *out)
{
    switch (kernel) {
#if VORNELFOCUS_HAS_AVX512_KERNEL
    case gradient_kernel::avx512:
        return row_bins_avx512<copy>(row, bins, place, sums, out);
#endif
#if VORNELFOCUS_HAS_AVX2_KERNEL
    case gradient_kernel::avx2:
        return row_bins_avx2<copy>(row, bins, place, sums, out);
#endif
#if defined(__SSE2__)
    case gradient_kernel::sse2:
        return row_bins_sse2<copy>(row, bins, place, sums, out);
#endif
#if VORNELFOCUS_HAS_NEON_KERNEL
    case gradient_kernel::neon:
        return row_bins_neon<copy>(row, bins, place, sums, out);
#endif
    default:
        return 0;
    }
}

void kernel_response_row(gradient_kernel kernel, const bin_sum *a, const bin_sum *b,
                         const bin_sum *c, std::size_t bins, coarse_block *block_row,
                         std::size_t blocks_across)
{
    switch (kernel) {
#if VORNELFOCUS_HAS_AVX512_KERNEL
    case gradient_kernel::avx512:
        response_row_avx512(a, b, c, bins, block_row, blocks_across);
        return;
#endif
#if VORNELFOCUS_HAS_AVX2_KERNEL
    case gradient_kernel::avx2:
        response_row_avx2(a, b, c, bins, block_row, blocks_across);
        return;
#endif
#if defined(__SSE2__)
    case gradient_kernel::sse2:
        response_row_sse2(a, b, c, bins, block_row, blocks_across);
        return;
#endif
#if VORNELFOCUS_HAS_NEON_KERNEL
    case gradient_kernel::neon:
        blocks_response<four_bin_energy_neon>(a, b, c, bins, block_row, blocks_across, 0,
                                              blocks_across);
        return;
#endif
    default:
        response_row(a, b, c, bins, block_row, blocks_across);
        return;
    }
}

// Row y: into the bins of its group (copied to out first, when out is not
// null); the group's last row makes its row of bins whole, and from the
// third row of bins on, the responses of the one before.
template <typename sample>
void add_row(coarse_pass *pass, const sample *row, std::size_t y, sample *out)
{
    const std::size_t i = y / coarse_bin_side;
    std::size_t copied = 0;
    if (i < pass->bins_down) {
        const std::size_t place = y % coarse_bin_side;
        bin_sum *sums = pass->ring[i % 3];
        const std::size_t done =
            out != nullptr
                ? kernel_row_bins<true>(pass->kernel, row, pass->bins_across, place, sums, out)
                : kernel_row_bins<false>(pass->kernel, row, pass->bins_across, place, sums, out);
        row_bins(row, done, pass->bins_across, place, sums);
        copied = coarse_bin_side * done;
        if (place + 1 == coarse_bin_side && i >= 2) {
            const std::size_t down = (i - 1) / bins_a_block;
            const std::size_t block_y = down < pass->blocks_down ? down : pass->blocks_down - 1;
            kernel_response_row(pass->kernel, pass->ring[(i - 2) % 3], pass->ring[(i - 1) % 3],
                                sums, pass->bins_across,
                                pass->blocks + block_y * pass->blocks_across, pass->blocks_across);
        }
    }
    if (out != nullptr) {
        std::memcpy(out + copied, row + copied, (pass->width - copied) * sizeof(sample));
    }
}

} // namespace

std::uint64_t coarse_pass_bytes(std::uint64_t width)
{
    const std::uint64_t bins = width / coarse_bin_side;
    return 3 * aligned(bins * sizeof(bin_sum));
}

coarse_pass start_coarse_pass(std::size_t width, std::size_t height, std::size_t blocks_across,
                              std::size_t blocks_down, unsigned char *room, coarse_block *blocks)
{
    for (std::size_t k = 0; k < blocks_across * blocks_down; ++k) {
        blocks[k] = coarse_block{0, 0};
    }
    coarse_pass pass{};
    pass.kernel = chosen_gradient_kernel();
    pass.width = width;
    pass.bins_across = width / coarse_bin_side;
    pass.bins_down = height / coarse_bin_side;
    if (pass.bins_across < 3 || pass.bins_down < 3 || blocks_across == 0 || blocks_down == 0) {
        pass.bins_down = 0;
    }
    pass.blocks_across = blocks_across;
    pass.blocks_down = blocks_down;
    pass.blocks = blocks;
    const auto bin_bytes = static_cast<std::size_t>(aligned(pass.bins_across * sizeof(bin_sum)));
    for (std::size_t k = 0; k < 3; ++k) {
        pass.ring[k] = reinterpret_cast<bin_sum *>(room + k * bin_bytes);
    }
    return pass;
}

void add_coarse_row(coarse_pass *pass, const std::uint16_t *row, std::size_t y)
{
    add_row<std::uint16_t>(pass, row, y, nullptr);
}

void add_coarse_row(coarse_pass *pass, const std::uint8_t *row, std::size_t y)
{
    add_row<std::uint8_t>(pass, row, y, nullptr);
}

void copy_coarse_row(coarse_pass *pass, const std::uint16_t *row, std::size_t y, std::uint16_t *out)
{
    add_row(pass, row, y, out);
}

void copy_coarse_row(coarse_pass *pass, const std::uint8_t *row, std::size_t y, std::uint8_t *out)
{
    add_row(pass, row, y, out);
}

} // namespace vornelfocus

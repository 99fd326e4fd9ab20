/*
 * Turns pixels of 1, 2, 3, 4 or 6 bytes into a packed array with one sample per pixel, so that the
 * measures need not deal with the image's layout. form_of picks the layout from the header,
 * view_of adds the size and the pixel address, and the two readers at the end switch on the pixel
 * width. Within a width the vector kernels go first, widest first; each does whole blocks and
 * returns how many pixels it did, and a plain loop finishes from there. The choice of kernels
 * changes the speed and not the samples. Sizes are not checked here, so out must have room for
 * count entries.
 */
#include "measures/image_samples.h"

#include "measures/gradient_sums.h"
#include "measures/green_sums.h"
#include "measures/vector_intrinsics.h"
#include "platform/bytes.h"

#include <cstring>

namespace vornelfocus {

namespace {

// An 8-bit sample on the 16-bit scale: 255 becomes 65535.
constexpr std::uint32_t eight_bit_scale = 257;

} // namespace

image_form form_of(const unsigned char *image)
{
    switch (load_u16(image + offset_bi_bit_count)) {
    case 16:
        return image_form{2, 0, false};
    case 8:
        return image_form{1, 0, true};
    case 24:
        return image_form{3, 1, true};
    case 32:
        return image_form{4, 1, true};
    // A bit count not listed above, 48 among them, is read as 6-byte pixels with a 16-bit sample
    // at byte 2, so the call has no failure to report.
    default:
        return image_form{6, 2, false};
    }
}

// Width and height are handed on signed, just as the header has them, zero or negative included;
// callers check them before they reach for pixels.
image_view view_of(const unsigned char *image)
{
    return image_view{form_of(image), load_i32(image + offset_bi_width),
                      load_i32(image + offset_bi_height), image + load_u32(image + offset_bi_size)};
}

namespace {

// The samples of count pixels step bytes apart, each a 16-bit one or an
// 8-bit one scaled; a loop of its own for each step, so that the compiler
// vectorises each.
template <std::size_t step>
void read_wide(const unsigned char *sample, std::size_t count, std::uint16_t *out)
{
    for (std::size_t x = 0; x < count; ++x) {
        out[x] = load_u16(sample + step * x);
    }
}

template <std::size_t step>
void read_narrow(const unsigned char *sample, std::size_t count, std::uint16_t *out)
{
    for (std::size_t x = 0; x < count; ++x) {
        // The product is at most 255 x 257 = 65535, so the cast back to 16 bits loses nothing; 128
        // becomes 32896.
        out[x] = static_cast<std::uint16_t>(sample[step * x] * eight_bit_scale);
    }
}

#if VORNELFOCUS_HAS_AVX2_KERNEL

// Byte shuffles that pick the greens of 8 pixels of 6 bytes (48 bytes, three
// registers) or of 16 pixels of 3 bytes; -1 leaves a zero.
__attribute__((target("avx2"))) inline __m128i pick(__m128i v, __m128i order)
{
    return _mm_shuffle_epi8(v, order);
}

__attribute__((target("avx2"))) inline __m128i load16(const unsigned char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// Returns the number of pixels done, a multiple of 8, and leaves the rest to the caller. Stepping
// back to the pixel's start makes the three loads cover exactly the 48 bytes of 8 whole pixels;
// loads that began at the green would run 2 bytes past them.
__attribute__((target("avx2"))) std::size_t read_wide6_avx2(const unsigned char *sample,
                                                            std::size_t count, std::uint16_t *out)
{
    // sample points at the first green; the pixel starts 2 bytes before it.
    const unsigned char *pixels = sample - 2;
    // The greens of a block start at bytes 2, 8, 14, 20, 26, 32, 38 and 44. Pixel 3's, at byte 20,
    // is byte 4 of the second register; pixel 5's, at byte 32, is byte 0 of the third. Each order
    // fills output bytes that the other two leave zero, so a plain OR joins them in pixel order.
    const __m128i first = _mm_setr_epi8(2, 3, 8, 9, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i second =
        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 4, 5, 10, 11, -1, -1, -1, -1, -1, -1);
    const __m128i third = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 6, 7, 12, 13);
    std::size_t x = 0;
    for (; x + 8 <= count; x += 8) {
        const unsigned char *p = pixels + 6 * x;
        const __m128i greens =
            _mm_or_si128(_mm_or_si128(pick(load16(p), first), pick(load16(p + 16), second)),
                         pick(load16(p + 32), third));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), greens);
    }
    return x;
}

__attribute__((target("avx2"))) std::size_t read_narrow3_avx2(const unsigned char *sample,
                                                              std::size_t count, std::uint16_t *out)
{
    const unsigned char *pixels = sample - 1;
    // The greens lie at bytes 1, 4 ... 46 of the 48: five in the first register, six in the second
    // (byte 16 is its byte 0) and five in the third (byte 34 is its byte 2).
    const __m128i first =
        _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i second =
        _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1);
    const __m128i third =
        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14);
    std::size_t x = 0;
    for (; x + 16 <= count; x += 16) {
        const unsigned char *p = pixels + 3 * x;
        const __m128i greens =
            _mm_or_si128(_mm_or_si128(pick(load16(p), first), pick(load16(p + 16), second)),
                         pick(load16(p + 32), third));
        // A byte beside itself is the byte times 257.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_unpacklo_epi8(greens, greens));
        // One block of 16 bytes widens to two registers, so the upper eight samples go 8 entries
        // further on.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x + 8),
                         _mm_unpackhi_epi8(greens, greens));
    }
    return x;
}

// The same greens as bytes, as they are.
__attribute__((target("avx2"))) std::size_t keep_narrow3_avx2(const unsigned char *sample,
                                                              std::size_t count, std::uint8_t *out)
{
    const unsigned char *pixels = sample - 1;
    const __m128i first =
        _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i second =
        _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1);
    const __m128i third =
        _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14);
    std::size_t x = 0;
    // x stops at the last multiple of 16 not above count: of 40 pixels 32 are done here and 8 are
    // left to the caller.
    for (; x + 16 <= count; x += 16) {
        const unsigned char *p = pixels + 3 * x;
        const __m128i greens =
            _mm_or_si128(_mm_or_si128(pick(load16(p), first), pick(load16(p + 16), second)),
                         pick(load16(p + 32), third));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), greens);
    }
    return x;
}

#endif

#if VORNELFOCUS_HAS_AVX512_KERNEL

// 32 pixels of 6 bytes (192 bytes, three registers) a step: green i is
// 16-bit word 1 + 3 i from the first pixel on; greens 0 ... 20 lie in the
// first two registers (one permute of both), 21 ... 31 in the last alone
// (a permute of it into their lanes).
__attribute__((target("avx512f,avx512bw"))) std::size_t
read_wide6_avx512(const unsigned char *sample, std::size_t count, std::uint16_t *out)
{
    const unsigned char *pixels = sample - 2;
    alignas(64) std::uint16_t first_order[32];
    alignas(64) std::uint16_t second_order[32];
    // A permute of two registers numbers their words 0 ... 63, so green 20, at word 61, is the
    // last it reaches. Green 21 is word 64, which is word 0 of the third register, hence the 64
    // taken off. The zeros are fillers whose lanes are not kept.
    for (std::size_t i = 0; i < 32; ++i) {
        first_order[i] = static_cast<std::uint16_t>(i <= 20 ? 1 + 3 * i : 0);
        second_order[i] = static_cast<std::uint16_t>(i > 20 ? 1 + 3 * i - 64 : 0);
    }
    const __m512i first = _mm512_load_si512(first_order);
    const __m512i second = _mm512_load_si512(second_order);
    const __mmask32 later = 0xFFE00000u; // greens 21 ... 31
    std::size_t x = 0;
    for (; x + 32 <= count; x += 32) {
        const unsigned char *p = pixels + 6 * x;
        const __m512i a = _mm512_loadu_si512(p);
        const __m512i b = _mm512_loadu_si512(p + 64);
        const __m512i c = _mm512_loadu_si512(p + 128);
        // The inner permute also fills lanes 21 ... 31, with copies of word 0; the masked outer
        // one replaces just those lanes from c and lets the others through.
        const __m512i greens =
            _mm512_mask_permutexvar_epi16(_mm512_permutex2var_epi16(a, first, b), later, second, c);
        _mm512_storeu_si512(out + x, greens);
    }
    return x;
}

// 64 pixels of 3 bytes a step: green i is byte 1 + 3 i; greens 0 ... 42
// lie in the first two registers, 43 ... 63 in the last alone.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t
keep_narrow3_avx512(const unsigned char *sample, std::size_t count, std::uint8_t *out)
{
    const unsigned char *pixels = sample - 1;
    alignas(64) std::uint8_t first_order[64];
    alignas(64) std::uint8_t second_order[64];
    // The split is made in bytes here: green 42 is byte 127, the last of the first two registers,
    // and green 43 is byte 130, or byte 2 of the third.
    for (std::size_t i = 0; i < 64; ++i) {
        first_order[i] = static_cast<std::uint8_t>(i <= 42 ? 1 + 3 * i : 0);
        second_order[i] = static_cast<std::uint8_t>(i > 42 ? 1 + 3 * i - 128 : 0);
    }
    const __m512i first = _mm512_load_si512(first_order);
    const __m512i second = _mm512_load_si512(second_order);
    // The subtraction sets bits 0 ... 42 and the complement leaves the rest; the shift must be
    // done in 64 bits, as 43 is beyond the width of an int.
    const __mmask64 later = ~((std::uint64_t{1} << 43) - 1); // greens 43 ... 63
    std::size_t x = 0;
    for (; x + 64 <= count; x += 64) {
        const unsigned char *p = pixels + 3 * x;
        const __m512i a = _mm512_loadu_si512(p);
        const __m512i b = _mm512_loadu_si512(p + 64);
        const __m512i c = _mm512_loadu_si512(p + 128);
        const __m512i greens =
            _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(a, first, b), later, second, c);
        _mm512_storeu_si512(out + x, greens);
    }
    return x;
}

// Asked each time, as the kernels' choice is: a local static would need
// the C++ runtime's guard, which the library does not link.
bool has_avx512_bytes()
{
    // Byte permutes need VBMI, which a processor with AVX-512 F and BW may lack, so the gradient
    // kernel being avx512 is not enough to call keep_narrow3_avx512.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512vbmi") != 0;
}

#endif

#if defined(__SSE2__)

// Sixteen 8-bit grey samples a register: a byte beside itself is the byte
// times 257.
std::size_t read_narrow1_sse2(const unsigned char *sample, std::size_t count, std::uint16_t *out)
{
    std::size_t x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sample + x));
        // The low half holds samples x ... x + 7 and the high half the next eight; 0x12 becomes
        // 0x1212.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_unpacklo_epi8(v, v));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x + 8), _mm_unpackhi_epi8(v, v));
    }
    return x;
}

// Four pixels of 4 bytes a register: the second byte of each 32-bit lane.
std::size_t read_narrow4_sse2(const unsigned char *sample, std::size_t count, std::uint16_t *out)
{
    // Loading from the pixel's start keeps each pixel in one 32-bit lane and the loads within the
    // block's own bytes. The shift by 8 then drops the byte before the sample, and the mask the
    // two after it.
    const unsigned char *pixels = sample - 1;
    const __m128i low_byte = _mm_set1_epi32(0xFF);
    std::size_t x = 0;
    for (; x + 8 <= count; x += 8) {
        const unsigned char *p = pixels + 4 * x;
        const __m128i a = _mm_and_si128(
            _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), 8), low_byte);
        const __m128i b = _mm_and_si128(
            _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16)), 8),
            low_byte);
        // The lanes hold at most 255, so the pack's signed saturation changes nothing. The OR
        // below scales by 257: 0x0034 with 0x3400 gives 0x3434.
        const __m128i greens = _mm_packs_epi32(a, b);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x),
                         _mm_or_si128(greens, _mm_slli_epi16(greens, 8)));
    }
    return x;
}

// Sixteen pixels of 4 bytes, their second bytes as they are.
std::size_t keep_narrow4_sse2(const unsigned char *sample, std::size_t count, std::uint8_t *out)
{
    const unsigned char *pixels = sample - 1;
    const __m128i low_byte = _mm_set1_epi32(0xFF);
    std::size_t x = 0;
    for (; x + 16 <= count; x += 16) {
        __m128i part[4];
        for (std::size_t k = 0; k < 4; ++k) {
            const auto *p = reinterpret_cast<const __m128i *>(pixels + 4 * x + 16 * k);
            part[k] = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(p), 8), low_byte);
        }
        // Two rounds of packing go from 32 to 16 to 8 bits. Each puts its first operand in the low
        // half, which keeps the pixels in order, and values up to 255 pass both saturations
        // unchanged.
        const __m128i greens =
            _mm_packus_epi16(_mm_packs_epi32(part[0], part[1]), _mm_packs_epi32(part[2], part[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), greens);
    }
    return x;
}

#endif

template <std::size_t step>
void keep_narrow(const unsigned char *sample, std::size_t count, std::uint8_t *out)
{
    for (std::size_t x = 0; x < count; ++x) {
        out[x] = sample[step * x];
    }
}

} // namespace

// Each stage picks up at pixel done, so sample moves on by done times the pixel width and out by
// done alone. Of 100 pixels of 3 bytes, AVX-512 can take 64, AVX2 then 32 and the loop the last 4.
void read_narrow_samples(const image_form &form, const unsigned char *first, std::size_t count,
                         std::uint8_t *out)
{
    const unsigned char *sample = first + form.sample_at;
    // Read in the AVX branches alone, so a build without them leaves it unused.
    [[maybe_unused]] const gradient_kernel kernel = chosen_gradient_kernel();
    std::size_t done = 0;
    switch (form.pixel_bytes) {
    case 3:
#if VORNELFOCUS_HAS_AVX512_KERNEL
        // Without VBMI done stays 0, and the AVX2 kernel below starts from the first pixel.
        if (kernel == gradient_kernel::avx512 && has_avx512_bytes()) {
            done = keep_narrow3_avx512(sample, count, out);
        }
#endif
#if VORNELFOCUS_HAS_AVX2_KERNEL
        if (kernel == gradient_kernel::avx2 || kernel == gradient_kernel::avx512) {
            done += keep_narrow3_avx2(sample + 3 * done, count - done, out + done);
        }
#endif
        keep_narrow<3>(sample + 3 * done, count - done, out + done);
        break;
    case 4:
#if defined(__SSE2__)
        // SSE2 is settled when the library is built, so this branch does not look at kernel.
        done = keep_narrow4_sse2(sample, count, out);
#endif
        keep_narrow<4>(sample + 4 * done, count - done, out + done);
        break;
    default:
        // One-byte pixels are nothing but their sample and lie packed already.
        std::memcpy(out, sample, count);
        break;
    }
}

void read_samples(const image_form &form, const unsigned char *first, std::size_t count,
                  std::uint16_t *out)
{
    const unsigned char *sample = first + form.sample_at;
    [[maybe_unused]] const gradient_kernel kernel = chosen_gradient_kernel();
    switch (form.pixel_bytes) {
    case 1: {
        std::size_t done = 0;
#if defined(__SSE2__)
        done = read_narrow1_sse2(sample, count, out);
#endif
        read_narrow<1>(sample + done, count - done, out + done);
        break;
    }
    case 2:
        // The 16-bit samples are already side by side and on the full scale; the length is in
        // bytes, two for each pixel.
        std::memcpy(out, sample, 2 * count);
        break;
    case 3: {
        std::size_t done = 0;
#if VORNELFOCUS_HAS_AVX2_KERNEL
        // The avx512 choice comes here too, as this width has no wider kernel with 16-bit output.
        if (kernel == gradient_kernel::avx2 || kernel == gradient_kernel::avx512) {
            done = read_narrow3_avx2(sample, count, out);
        }
#endif
        read_narrow<3>(sample + 3 * done, count - done, out + done);
        break;
    }
    case 4: {
        std::size_t done = 0;
#if defined(__SSE2__)
        done = read_narrow4_sse2(sample, count, out);
#endif
        read_narrow<4>(sample + 4 * done, count - done, out + done);
        break;
    }
    default: {
        std::size_t done = 0;
#if VORNELFOCUS_HAS_AVX512_KERNEL
        // Word permutes belong to AVX-512 BW, so VBMI is not asked for here. Of 45 pixels this
        // takes 32, the AVX2 kernel 8 and the loop 5.
        if (kernel == gradient_kernel::avx512) {
            done = read_wide6_avx512(sample, count, out);
        }
#endif
#if VORNELFOCUS_HAS_AVX2_KERNEL
        if (kernel == gradient_kernel::avx2 || kernel == gradient_kernel::avx512) {
            done += read_wide6_avx2(sample + 6 * done, count - done, out + done);
        }
#endif
        read_wide<6>(sample + 6 * done, count - done, out + done);
        break;
    }
    }
}

} // namespace vornelfocus

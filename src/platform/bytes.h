// Little-endian loads and stores on byte pointers.
//
// Host images, lines and files arrive at any alignment (cal_fpal's pixels
// start biSize bytes in, which may be odd), so every field is read through
// memcpy rather than through a cast pointer. All targets are little-endian.
#ifndef VORNELFOCUS_BYTES_H
#define VORNELFOCUS_BYTES_H

#include "vornelfocus.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "vornelfocus reads its inputs in the target's byte order, which must be little-endian"
#endif

namespace vornelfocus {

inline std::uint16_t load_u16(const unsigned char *p)
{
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint32_t load_u32(const unsigned char *p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::int32_t load_i32(const unsigned char *p)
{
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store_u16(unsigned char *p, std::uint16_t v)
{
    std::memcpy(p, &v, sizeof v);
}
inline void store_i32(unsigned char *p, std::int32_t v)
{
    std::memcpy(p, &v, sizeof v);
}

// Byte offsets of the header fields the library uses.
constexpr std::size_t header_size = 40;
constexpr std::size_t offset_bi_size = 0;
constexpr std::size_t offset_bi_width = 4;
constexpr std::size_t offset_bi_height = 8;
constexpr std::size_t offset_bi_bit_count = 14;

// The header record a host sees is the 40-byte BITMAPINFOHEADER, field for
// field, on every target.
static_assert(sizeof(vornelfocus_image_header) == header_size);
static_assert(offsetof(vornelfocus_image_header, biSize) == offset_bi_size);
static_assert(offsetof(vornelfocus_image_header, biWidth) == offset_bi_width);
static_assert(offsetof(vornelfocus_image_header, biHeight) == offset_bi_height);
static_assert(offsetof(vornelfocus_image_header, biBitCount) == offset_bi_bit_count);
static_assert(offsetof(vornelfocus_image_header, biClrImportant) == 36);

} // namespace vornelfocus

#endif

// Little-endian loads and stores on byte pointers.
//
// Host images, lines and files arrive at any alignment (cal_fpal's pixels
// start biSize bytes in, which may be odd), so every field is read through
// memcpy rather than through a cast pointer. All targets are little-endian.
#ifndef VORNELFOCUS_BYTES_H
#define VORNELFOCUS_BYTES_H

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

inline void store_u16(unsigned char *p, std::uint16_t v) { std::memcpy(p, &v, sizeof v); }
inline void store_i32(unsigned char *p, std::int32_t v) { std::memcpy(p, &v, sizeof v); }

// Byte offsets of the header fields the library uses.
constexpr std::size_t header_size = 40;
constexpr std::size_t offset_bi_size = 0;
constexpr std::size_t offset_bi_width = 4;
constexpr std::size_t offset_bi_height = 8;
constexpr std::size_t offset_bi_bit_count = 14;

} // namespace vornelfocus

#endif

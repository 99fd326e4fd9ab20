#include "measures/image_samples.h"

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
    default:
        return image_form{6, 2, false};
    }
}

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
        out[x] = static_cast<std::uint16_t>(sample[step * x] * eight_bit_scale);
    }
}

} // namespace

void read_samples(const image_form &form, const unsigned char *first, std::size_t count,
                  std::uint16_t *out)
{
    const unsigned char *sample = first + form.sample_at;
    switch (form.pixel_bytes) {
    case 1:
        read_narrow<1>(sample, count, out);
        break;
    case 2:
        std::memcpy(out, sample, 2 * count);
        break;
    case 3:
        read_narrow<3>(sample, count, out);
        break;
    case 4:
        read_narrow<4>(sample, count, out);
        break;
    default:
        read_wide<6>(sample, count, out);
        break;
    }
}

} // namespace vornelfocus

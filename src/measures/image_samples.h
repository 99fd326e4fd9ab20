// The images of the newer functions: the form biBitCount chooses, and the
// one sample of each pixel they measure (green, or the grey sample), on the
// 16-bit scale.
#ifndef VORNELFOCUS_IMAGE_SAMPLES_H
#define VORNELFOCUS_IMAGE_SAMPLES_H

#include "vornelfocus.h"

#include <cstddef>
#include <cstdint>

namespace vornelfocus {

// How the measured sample of a pixel is found: pixel_bytes apart, the
// sample sample_at bytes into its pixel, 16 bits wide or 8 (then counted as
// sample x 257).
struct image_form {
    std::size_t pixel_bytes;
    std::size_t sample_at;
    bool eight_bit;
};

// The form of an image whose header lies at image (not null).
image_form form_of(const unsigned char *image);

// Whether form is the 48-bit image cal_fpal reads.
inline bool is_image48(const image_form &form)
{
    return form.pixel_bytes == 6;
}

// An image as the measures read it: its form, size and first pixel.
struct image_view {
    image_form form;
    std::int32_t width;
    std::int32_t height;
    const unsigned char *pixels; // biSize bytes after the header
};

image_view view_of(const unsigned char *image);

// The address of pixel (x, y) of a view whose width is more than 0.
inline const unsigned char *pixel_at(const image_view &view, std::size_t x, std::size_t y)
{
    const std::size_t row_bytes = view.form.pixel_bytes * static_cast<std::size_t>(view.width);
    return view.pixels + row_bytes * y + view.form.pixel_bytes * x;
}

// Writes the measured samples of count pixels of one row, from pixel at
// first on, to out[0 ... count - 1], on the 16-bit scale.
void read_samples(const image_form &form, const unsigned char *first, std::size_t count,
                  std::uint16_t *out);

// The same for an 8-bit form, the samples as they are (not scaled).
void read_narrow_samples(const image_form &form, const unsigned char *first, std::size_t count,
                         std::uint8_t *out);

} // namespace vornelfocus

#endif

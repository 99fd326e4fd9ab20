// A 48-bit image shown as an 8-bit picture: the scan image at one pixel a
// sample pixel, a capture as a small thumbnail. Each channel is stretched
// between its own 0.5th and 99.5th percentiles, so that the faint detail
// of a blurred capture shows and one hot pixel does not darken the rest.
#ifndef VORNELFOCUS_TOOL_PICTURES_IMAGE_PREVIEW_H
#define VORNELFOCUS_TOOL_PICTURES_IMAGE_PREVIEW_H

#include <cstdint>
#include <vector>

// cairo's surface, as cairo.h declares it: the records above need no cairo.
typedef struct _cairo_surface cairo_surface_t;

namespace vftool {

// A pixel of a 48-bit image: three 16-bit samples; a sample's largest value.
constexpr int image48_pixel_bytes = 6;
constexpr double sample_full_scale = 65535.0;

struct image_preview {
    int width = 0;        // pixels of the preview
    int height = 0;       // rows of the preview
    int step = 1;         // each preview pixel is the mean of step x step image pixels
    int source_width = 0; // the image's own size
    int source_height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, rows top first
};

// The preview of rows of width pixels of three 16-bit little-endian
// samples (red, green, blue) at pixels, one pixel of it the mean of step x
// step of the image's (the last ones of a row or column over what is
// left). Empty for an image without pixels.
image_preview preview_of(const unsigned char *pixels, int width, int rows, int step);

// The smallest step that makes a preview of an image of width x rows no
// wider than most_width and no taller than most_rows.
int preview_step(int width, int rows, int most_width, int most_rows);

// A cairo image surface of the preview (one pixel for an empty one), for
// the caller to destroy.
cairo_surface_t *preview_surface(const image_preview &preview);

} // namespace vftool

#endif

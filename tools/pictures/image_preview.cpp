/*
 * Turns a 48-bit image into a small 8-bit picture in stages: the mean of each box, black and white
 * levels for each channel, then stretched bytes packed into one word a pixel. The levels come from
 * the means, so all the means must be ready before the first pixel is packed. preview_surface
 * copies those words unchanged, so the packing must stay that of cairo's RGB24 format.
 */
#include "pictures/image_preview.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vftool {

namespace {

std::uint16_t sample_at(const unsigned char *pixels, int width, int x, int y, int channel)
{
    std::uint16_t v;
    // Copied as bytes because pixels need not be aligned for 16-bit reads. The offset is formed in
    // size_t, as y * width could overflow an int.
    std::memcpy(
        &v, pixels + image48_pixel_bytes * (static_cast<std::size_t>(y) * width + x) + 2 * channel,
        2);
    return v;
}

// Black and white points of one channel of the box means.
struct levels {
    double black = 0.0;
    double white = sample_full_scale;
};

// Takes its own copy: nth_element reorders it, while preview_of still needs the means in pixel
// order.
levels display_levels(std::vector<double> means)
{
    if (means.empty()) {
        return {};
    }
    auto percentile = [&](std::size_t per_mille) {
        // For 1001 means, 5 per mille is index 5 and 995 is index 995.
        const std::size_t at = (means.size() - 1) * per_mille / 1000;
        std::nth_element(means.begin(), means.begin() + static_cast<std::ptrdiff_t>(at),
                         means.end());
        return means[at];
    };
    const double black = percentile(5);
    const double white = percentile(995);
    // An image of (almost) one value shows as that value, not as black.
    if (white - black < 256.0) {
        // The full range also keeps white - black, a divisor in preview_of, away from zero.
        return {};
    }
    return {black, white};
}

} // namespace

int preview_step(int width, int rows, int most_width, int most_rows)
{
    // Wide: a width near the largest int plus the step must not overflow.
    const auto fits = [](long long size, long long step, long long most) {
        return (size + step - 1) / step <= most;
    };
    long long step = 1;
    // Both limits must be at least 1, or no step would fit. 1600 x 1200 within 160 x 120 ends at
    // step 10.
    while (!fits(width, step, most_width) || !fits(rows, step, most_rows)) {
        ++step;
    }
    return static_cast<int>(step);
}

image_preview preview_of(const unsigned char *pixels, int width, int rows, int step)
{
    image_preview preview;
    if (pixels == nullptr || width <= 0 || rows <= 0 || step <= 0) {
        return preview;
    }
    preview.step = step;
    preview.source_width = width;
    preview.source_height = rows;
    // Rounded up, so a width of 1605 at step 10 gives 161 pixels, the last from 5 columns.
    preview.width = (width + step - 1) / step;
    preview.height = (rows + step - 1) / step;
    const std::size_t count = static_cast<std::size_t>(preview.width) * preview.height;
    std::vector<double> means[3];
    for (std::vector<double> &m : means) {
        m.resize(count);
    }
    for (int py = 0; py < preview.height; ++py) {
        const int y_end = std::min(rows, (py + 1) * step);
        for (int px = 0; px < preview.width; ++px) {
            const int x_end = std::min(width, (px + 1) * step);
            double sums[3] = {0.0, 0.0, 0.0};
            int n = 0;
            for (int y = py * step; y < y_end; ++y) {
                for (int x = px * step; x < x_end; ++x) {
                    for (int c = 0; c < 3; ++c) {
                        sums[c] += sample_at(pixels, width, x, y, c);
                    }
                    ++n;
                }
            }
            for (int c = 0; c < 3; ++c) {
                // Divides by the pixels really summed, so that cut boxes at the edges do not come
                // out darker.
                means[c][static_cast<std::size_t>(py) * preview.width + px] = sums[c] / n;
            }
        }
    }
    const levels l[3] = {display_levels(means[0]), display_levels(means[1]),
                         display_levels(means[2])};
    preview.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t pixel = 0;
        for (int c = 0; c < 3; ++c) {
            const double v =
                std::clamp((means[c][i] - l[c].black) / (l[c].white - l[c].black), 0.0, 1.0);
            // An exponent below 1 lifts the dark tones: 0.25 becomes about 0.42, byte 107.
            const auto byte = static_cast<std::uint32_t>(std::lround(255.0 * std::pow(v, 0.625)));
            pixel |= byte << (16 - 8 * c);
        }
        preview.pixels[i] = pixel;
    }
    return preview;
}

cairo_surface_t *preview_surface(const image_preview &preview)
{
    const int width = std::max(1, preview.width), height = std::max(1, preview.height);
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(surface);
    unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // A surface that could not be made has no data; it is returned all the same, for the caller to
    // destroy.
    if (data == nullptr || preview.pixels.empty()) {
        return surface;
    }
    // Row by row, since cairo's stride may be longer than a row of pixels.
    for (int y = 0; y < preview.height; ++y) {
        std::memcpy(data + static_cast<std::size_t>(y) * stride,
                    preview.pixels.data() + static_cast<std::size_t>(y) * preview.width,
                    4 * static_cast<std::size_t>(preview.width));
    }
    // cairo must be told of pixels written behind its back.
    cairo_surface_mark_dirty(surface);
    return surface;
}

} // namespace vftool

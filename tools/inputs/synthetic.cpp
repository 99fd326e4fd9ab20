#include "inputs/synthetic.h"

#include "vornelfocus.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vftool {

namespace {

// Sample value of full white, chosen so that the scene's mean green lies
// well inside the narrow brightness window the band scoring favours.
constexpr double white_level = 26000.0;
static_assert(white_level * 0.55 > VORNELFOCUS_BAND_NARROW_LOW &&
                  white_level < VORNELFOCUS_BAND_NARROW_HIGH,
              "the demo's scene lies in the narrow brightness window");

// Luminance of a scene, 0 to 1, row by row.
struct scene {
    int width;
    int height;
    std::vector<float> lum;
    float &at(int x, int y)
    {
        return lum[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x];
    }
};

// Printed matter on paper: rectangles of ink and highlights of many sizes,
// thin strokes, and a fine grain, so that every line holds edges.
scene make_textured_scene(int width, int height, std::mt19937 &random)
{
    scene s{width, height, std::vector<float>(static_cast<std::size_t>(width) * height, 0.55f)};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Features mostly a few pixels wide: once blurred well past the scan's
    // resampling step (2048 to 256 pixels, so 8), they leave hardly any
    // detail, and every out-of-focus line is about equally dull.
    const int shapes = width * height / 80;
    for (int n = 0; n < shapes; ++n) {
        const int w = 2 + static_cast<int>(std::pow(unit(random), 2.0) * 16.0);
        const int h = 2 + static_cast<int>(std::pow(unit(random), 2.0) * 30.0);
        const int x0 = static_cast<int>(unit(random) * width);
        const int y0 = static_cast<int>(unit(random) * height);
        const float delta = static_cast<float>((unit(random) - 0.5) * 0.7);
        for (int y = y0; y < std::min(height, y0 + h); ++y) {
            for (int x = x0; x < std::min(width, x0 + w); ++x) {
                s.at(x, y) += delta;
            }
        }
    }
    std::normal_distribution<double> grain(0.0, 0.03);
    for (float &v : s.lum) {
        v = std::clamp(v + static_cast<float>(grain(random)), 0.05f, 1.0f);
    }
    return s;
}

// Three passes of a box of the given radius: close to a Gaussian blur.
void blur_line(std::vector<float> &line, double radius)
{
    const int r = static_cast<int>(std::lround(radius));
    if (r < 1) {
        return;
    }
    const int n = static_cast<int>(line.size());
    std::vector<double> prefix(line.size() + 1);
    for (int pass = 0; pass < 3; ++pass) {
        prefix[0] = 0.0;
        for (int i = 0; i < n; ++i) {
            prefix[i + 1] = prefix[i] + line[i];
        }
        for (int i = 0; i < n; ++i) {
            const int a = std::max(0, i - r);
            const int b = std::min(n, i + r + 1);
            line[i] = static_cast<float>((prefix[b] - prefix[a]) / (b - a));
        }
    }
}

// Lens fall-off towards the ends of a line.
double vignette(int x, int width)
{
    const double u = (x + 0.5) / width - 0.5;
    return 1.0 - 0.35 * u * u * 4.0;
}

std::uint16_t to_sample(double v)
{
    return static_cast<std::uint16_t>(std::clamp(std::lround(v), 0l, 65535l));
}

} // namespace

double scan_blur_radius(int y, int sharp_line)
{
    // In focus to within 2.5 pixels for 12 lines either side of the sharp
    // line, then blurring quickly to 50 pixels. The band scoring needs
    // such a run of three or four sharp bands: one sharp band alone loses
    // to the window that favours the middle bands.
    const double d = std::abs(y - sharp_line);
    if (d <= 12.0) {
        return 0.5 + 2.0 * d / 12.0;
    }
    const double beyond = (d - 12.0) / 4.0;
    return 2.5 + 47.5 * (1.0 - std::exp(-beyond * beyond));
}

focus_scan_capture make_focus_scan(int width, int height, int sharp_line, unsigned seed)
{
    std::mt19937 random(seed);
    scene s = make_textured_scene(width, height, random);
    std::normal_distribution<double> noise(0.0, 25.0);

    // Defocus blurs both ways: each line first averages the scene's rows
    // within the blur radius (column sums make that one step a pixel), then
    // is blurred along the line.
    std::vector<double> column_sums(static_cast<std::size_t>(width) * (height + 1), 0.0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            column_sums[static_cast<std::size_t>(y + 1) * width + x] =
                column_sums[static_cast<std::size_t>(y) * width + x] + s.at(x, y);
        }
    }

    focus_scan_capture capture;
    capture.width = width;
    capture.height = height;
    capture.sharp_line = sharp_line;
    capture.samples.resize(static_cast<std::size_t>(width) * height * 4);
    std::vector<float> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        const double radius = scan_blur_radius(y, sharp_line);
        const int reach = static_cast<int>(std::lround(radius));
        const int first = std::max(0, y - reach);
        const int last = std::min(height, y + reach + 1);
        for (int x = 0; x < width; ++x) {
            const double sum = column_sums[static_cast<std::size_t>(last) * width + x] -
                               column_sums[static_cast<std::size_t>(first) * width + x];
            line[x] = static_cast<float>(sum / (last - first));
        }
        blur_line(line, radius);
        std::uint16_t *out = &capture.samples[static_cast<std::size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x) {
            const double lum = line[x] * vignette(x, width) * white_level;
            out[4 * x + 0] = to_sample(lum * 0.92 + noise(random));
            out[4 * x + 1] = to_sample(lum + noise(random));
            out[4 * x + 2] = to_sample(lum * 0.78 + noise(random));
            out[4 * x + 3] = to_sample(lum * 0.55 + noise(random));
        }
    }
    return capture;
}

image48 make_sweep_capture(int width, int height, int setting, int best_setting, unsigned seed)
{
    // A bar target: vertical bars of several widths across a textured card,
    // so that column means keep the bars' edges.
    std::mt19937 random(seed);
    scene s = make_textured_scene(width, height, random);
    for (int x = 0; x < width; ++x) {
        const int group = x * 6 / width;
        const int period = 4 + 6 * group;
        const bool dark = (x / period) % 2 == 0;
        for (int y = 0; y < height; ++y) {
            s.at(x, y) = 0.5f * s.at(x, y) + (dark ? 0.1f : 0.45f);
        }
    }
    std::normal_distribution<double> noise(0.0, 40.0);
    const double radius = 0.5 + std::abs(setting - best_setting) / 12.0;
    image48 image = make_image48(width, height);
    std::vector<float> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            line[x] = s.at(x, y);
        }
        blur_line(line, radius);
        for (int x = 0; x < width; ++x) {
            const double lum = line[x] * vignette(x, width) * white_level;
            std::uint16_t *px = image.pixel(x, y);
            px[0] = to_sample(lum * 0.92 + noise(random));
            px[1] = to_sample(lum + noise(random));
            px[2] = to_sample(lum * 0.78 + noise(random));
        }
    }
    return image;
}

} // namespace vftool

#include "simulate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vfeval {

std::uint64_t random_stream::next()
{
    state += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double random_stream::uniform()
{
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

double random_stream::log_uniform(double low, double high)
{
    return std::exp(uniform(std::log(low), std::log(high)));
}

double random_stream::normal()
{
    if (has_spare) {
        has_spare = false;
        return spare;
    }
    // Box-Muller: two variates from two uniforms, the second kept.
    const double u = 1.0 - uniform(); // (0, 1]: the logarithm stays finite
    const double v = uniform();
    const double length = std::sqrt(-2.0 * std::log(u));
    const double angle = 6.283185307179586 * v;
    spare = length * std::sin(angle);
    has_spare = true;
    return length * std::cos(angle);
}

namespace {

int clamp_index(int i, int n)
{
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

// The defocused green plane: each output sample is the mean of the scene
// over a disk of the given radius around it, edges extended. The disk is
// taken row by row: on row offset dy it covers the continuous interval of
// half-width sqrt(r^2 - dy^2), partial samples at its ends weighted by how
// much of them it covers, so the blur grows smoothly with the radius.
std::vector<double> defocus(const scene &s, double radius, int rows)
{
    const int width = s.width;
    std::vector<double> out(static_cast<std::size_t>(rows) * static_cast<std::size_t>(width));
    if (radius < 0.05) {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x)
                out[static_cast<std::size_t>(y) * width + x] = s.at(x, y);
        return out;
    }
    const int reach = static_cast<int>(std::ceil(radius));
    const int pad = reach + 2;
    const int padded = width + 2 * pad;
    // Running sums of each source row that the disk reaches, edges
    // extended by pad samples on each side: sums[k] is the total of the
    // padded samples before k.
    const int first_row = 0;
    const int last_row = std::min(s.height - 1, rows - 1 + reach);
    const int source_rows = last_row - first_row + 1;
    std::vector<double> sums(static_cast<std::size_t>(source_rows) * (padded + 1));
    for (int y = 0; y < source_rows; ++y) {
        double *row = &sums[static_cast<std::size_t>(y) * (padded + 1)];
        row[0] = 0;
        for (int k = 0; k < padded; ++k)
            row[k + 1] = row[k] + s.at(clamp_index(k - pad, width), y);
    }
    std::vector<double> half(2 * reach + 1);
    double area = 0;
    for (int dy = -reach; dy <= reach; ++dy) {
        const double h2 = radius * radius - static_cast<double>(dy) * dy;
        half[dy + reach] = h2 > 0 ? std::sqrt(h2) : 0;
        area += 2 * half[dy + reach];
    }
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            double total = 0;
            for (int dy = -reach; dy <= reach; ++dy) {
                const double h = half[dy + reach];
                if (h <= 0)
                    continue;
                const int sy = clamp_index(y + dy, source_rows);
                const double *row = &sums[static_cast<std::size_t>(sy) * (padded + 1)];
                // Sample k of the padded row covers [k - 0.5, k + 0.5) in
                // its own coordinates; the integral up to u is the sum
                // of the whole samples before it and the covered part of
                // the next.
                auto integral = [&](double u) {
                    const double w = u + 0.5 + pad;
                    const int k = static_cast<int>(std::floor(w));
                    const double part = w - k;
                    return row[k] + part * (row[k + 1] - row[k]);
                };
                total += integral(x + h) - integral(x - h);
            }
            out[static_cast<std::size_t>(y) * width + x] = total / area;
        }
    }
    return out;
}

} // namespace

std::uint16_t capture_image::green(int x, int y) const
{
    const std::size_t at = sizeof(vornelfocus_image_header) +
                           static_cast<std::size_t>(bytes_per_pixel) *
                               (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)) +
                           (bytes_per_pixel == 6 ? 2 : 0);
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

double defocus_radius(const optics &lens, int setting)
{
    // Far from the focus the blur stops growing: the capture is as grey
    // as it gets.
    constexpr double widest_gap = 700;
    constexpr double sharpest_radius = 0.6; // what the lens gives in focus
    const double gap = std::min(widest_gap, std::fabs(static_cast<double>(setting - lens.truth)));
    const double defocus = gap / lens.blur_rate;
    return std::sqrt(sharpest_radius * sharpest_radius + defocus * defocus);
}

light_plane defocused_light(const optics &lens, int setting, int rows)
{
    const scene &s = *lens.subject;
    light_plane plane;
    plane.width = s.width;
    plane.height = std::min(rows, s.height);
    plane.light = defocus(s, defocus_radius(lens, setting), plane.height);
    return plane;
}

capture_image expose(const optics &lens, const light_plane &plane, int rows, double exposure_scale,
                     pixel_form form, random_stream &noise)
{
    const int width = plane.width, height = std::min(rows, plane.height);
    capture_image image;
    image.width = width;
    image.height = height;
    image.bytes_per_pixel = form == pixel_form::rgb48 ? 6 : 2;
    image.bytes.assign(sizeof(vornelfocus_image_header) +
                           static_cast<std::size_t>(image.bytes_per_pixel) *
                               static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                       0);
    vornelfocus_image_header header{};
    header.biSize = sizeof(vornelfocus_image_header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<std::uint16_t>(8 * image.bytes_per_pixel);
    std::memcpy(image.bytes.data(), &header, sizeof header);
    const double electrons_per_unit =
        lens.exposure * exposure_scale * lens.chip.full_well / 65535.0;
    const double codes_per_electron = 65535.0 / lens.chip.full_well;
    const double read_variance = lens.chip.read_noise * lens.chip.read_noise;
    const int samples = image.bytes_per_pixel / 2;
    unsigned char *pixel = image.bytes.data() + sizeof(vornelfocus_image_header);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, pixel += image.bytes_per_pixel) {
            const double electrons =
                plane.light[static_cast<std::size_t>(y) * width + x] * electrons_per_unit;
            // Shot noise (variance equal to the signal, the normal limit
            // of the Poisson count) and read noise, then the converter's
            // range: nothing below 0, nothing above the top code.
            const double seen = electrons + std::sqrt(electrons + read_variance) * noise.normal();
            const double code = std::round(seen * codes_per_electron);
            const unsigned sample =
                code <= 0 ? 0u : (code >= 65535 ? 65535u : static_cast<unsigned>(code));
            for (int c = 0; c < samples; ++c) {
                pixel[2 * c] = static_cast<unsigned char>(sample & 0xff);
                pixel[2 * c + 1] = static_cast<unsigned char>(sample >> 8);
            }
        }
    return image;
}

capture_image capture_at(const optics &lens, int setting, int rows, random_stream &noise)
{
    return expose(lens, defocused_light(lens, setting, rows), rows, 1.0, pixel_form::rgb48, noise);
}

} // namespace vfeval

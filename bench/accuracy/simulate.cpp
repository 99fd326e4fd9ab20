#include "simulate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vfacc {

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

vftool::image48 simulate_capture(const scene &s, double radius, double exposure, const sensor &chip,
                                 int rows, random_stream &noise)
{
    const int height = std::min(rows, s.height);
    const std::vector<double> light = defocus(s, radius, height);
    vftool::image48 image = vftool::make_image48(s.width, height);
    const double electrons_per_unit = exposure * chip.full_well / 65535.0;
    const double codes_per_electron = 65535.0 / chip.full_well;
    const double read_variance = chip.read_noise * chip.read_noise;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const double electrons =
                light[static_cast<std::size_t>(y) * s.width + x] * electrons_per_unit;
            // Shot noise (variance equal to the signal, the normal limit
            // of the Poisson count) and read noise, then the converter's
            // range: nothing below 0, nothing above the top code.
            const double seen = electrons + std::sqrt(electrons + read_variance) * noise.normal();
            const double code = std::round(seen * codes_per_electron);
            const std::uint16_t sample =
                code <= 0 ? 0 : (code >= 65535 ? 65535 : static_cast<std::uint16_t>(code));
            std::uint16_t *pixel = image.pixel(x, y);
            pixel[0] = sample;
            pixel[1] = sample;
            pixel[2] = sample;
        }
    return image;
}

} // namespace vfacc

// Images in every form the newer functions read (biBitCount 48, 16, 8, 24,
// 32), built from one plane of samples, and simulated captures: a scene,
// blurred, with photon and read noise.
#ifndef VORNELFOCUS_TEST_SAMPLE_IMAGES_H
#define VORNELFOCUS_TEST_SAMPLE_IMAGES_H

#include "vornelfocus.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace test_support {

// One measured sample a pixel, row after row.
struct plane {
    int width = 0;
    int height = 0;
    std::vector<double> at; // any value; clipped to the form's range when built

    plane(int w, int h, double fill = 0.0)
        : width(w), height(h), at(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill)
    {}
    double &operator()(int x, int y)
    {
        return at[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
    }
    double operator()(int x, int y) const
    {
        return at[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
    }
};

// An image of biBitCount bits (48, 16, 8, 24, 32) whose measured sample is
// the plane's, rounded and clipped (0 ... 65535, or 0 ... 255 for the 8-bit
// forms); the other samples of a colour pixel hold values that must never
// matter. Pixels begin pixel_offset bytes in.
class sample_image {
  public:
    sample_image(const plane &p, int bits, std::size_t pixel_offset = 40)
    {
        const std::size_t pixel_bytes = bits == 16   ? 2
                                        : bits == 8  ? 1
                                        : bits == 24 ? 3
                                        : bits == 32 ? 4
                                                     : 6;
        const bool eight = pixel_bytes == 1 || pixel_bytes == 3 || pixel_bytes == 4;
        bytes_.assign(pixel_offset + pixel_bytes * p.at.size(), 0);
        put(0, 4, static_cast<std::uint32_t>(pixel_offset));
        put(4, 4, static_cast<std::uint32_t>(p.width));
        put(8, 4, static_cast<std::uint32_t>(p.height));
        put(12, 2, 1);
        put(14, 2, static_cast<std::uint32_t>(bits));
        std::uint32_t other = 777;
        for (std::size_t i = 0; i < p.at.size(); ++i) {
            const double top = eight ? 255.0 : 65535.0;
            const double v = std::floor(p.at[i] + 0.5);
            const auto sample = static_cast<std::uint32_t>(v < 0.0 ? 0.0 : (v > top ? top : v));
            unsigned char *pixel = &bytes_[pixel_offset + pixel_bytes * i];
            other = other * 1103515245u + 12345u;
            switch (pixel_bytes) {
            case 2:
                std::memcpy(pixel, &sample, 2);
                break;
            case 1:
                pixel[0] = static_cast<unsigned char>(sample);
                break;
            case 3:
            case 4:
                for (std::size_t k = 0; k < pixel_bytes; ++k) {
                    pixel[k] = static_cast<unsigned char>(other >> (8 + 4 * k));
                }
                pixel[1] = static_cast<unsigned char>(sample);
                break;
            default:
                std::memcpy(pixel, &other, 2);
                std::memcpy(pixel + 2, &sample, 2);
                std::memcpy(pixel + 4, &other, 2);
                break;
            }
        }
    }
    const vornelfocus_image_header *header() const
    {
        return reinterpret_cast<const vornelfocus_image_header *>(bytes_.data());
    }

  private:
    void put(std::size_t at, std::size_t n, std::uint32_t v) { std::memcpy(&bytes_[at], &v, n); }
    std::vector<unsigned char> bytes_;
};

// The plane scaled by 257 (an 8-bit plane on the 16-bit scale), rounded
// first as the 8-bit image rounds it.
inline plane scaled_257(const plane &p)
{
    plane out = p;
    for (double &v : out.at) {
        const double r = std::floor(v + 0.5);
        v = 257.0 * (r < 0.0 ? 0.0 : (r > 255.0 ? 255.0 : r));
    }
    return out;
}

// The plane blurred by a box of 2 r + 1 pixels a side, twice (near a
// Gaussian), each direction; edges repeat the last pixel. r 0: unchanged.
inline plane blurred(const plane &p, int r)
{
    if (r <= 0) {
        return p;
    }
    plane a = p;
    for (int pass = 0; pass < 2; ++pass) {
        plane b(a.width, a.height);
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                double s = 0.0;
                for (int k = -r; k <= r; ++k) {
                    const int xx = x + k < 0 ? 0 : (x + k >= a.width ? a.width - 1 : x + k);
                    s += a(xx, y);
                }
                b(x, y) = s / (2 * r + 1);
            }
        }
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                double s = 0.0;
                for (int k = -r; k <= r; ++k) {
                    const int yy = y + k < 0 ? 0 : (y + k >= a.height ? a.height - 1 : y + k);
                    s += b(x, yy);
                }
                a(x, y) = s / (2 * r + 1);
            }
        }
    }
    return a;
}

// Photon noise (variance signal / gain, in sample units) and read noise of
// read_sigma, from seed.
inline plane noisy(const plane &p, double gain, double read_sigma, unsigned seed)
{
    std::mt19937 random(seed);
    plane out = p;
    for (double &v : out.at) {
        // Box-Muller from two uniform draws, for the same noise everywhere.
        const double u1 = (static_cast<double>(random()) + 1.0) / 4294967297.0;
        const double u2 = static_cast<double>(random()) / 4294967296.0;
        const double normal = std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
        const double signal = v > 0.0 ? v : 0.0;
        const double sigma = std::sqrt(signal / gain + read_sigma * read_sigma);
        v = v + sigma * normal;
    }
    return out;
}

// A scene of 48-pixel patches, each at a brightness of its own around base
// (steps of up to amplitude / 2 between them) with grain of amplitude times
// its share: 0 to 1 with fields (a quarter of the patches flat), 0.03 to 1
// without (the least of it below the noise of most captures). The grain is the lens's at its best:
// each grain value shared a little with its neighbours, so the finest pattern keeps a quarter of
// its amplitude.
inline plane textured_scene(int w, int h, double base, double amplitude, unsigned seed,
                            bool fields = true)
{
    std::mt19937 random(seed);
    plane grain(w, h);
    for (double &v : grain.at) {
        v = static_cast<double>(random() % 2001) / 1000.0 - 1.0;
    }
    plane p(w, h, base);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned patch = static_cast<unsigned>((x / 48) * 7 + (y / 48) * 3);
            const double share = fields ? (patch % 4) / 3.0 : 0.03 + 0.32 * (patch % 4);
            const double step = amplitude * 0.5 * (static_cast<double>(patch % 5) / 4.0 - 0.5);
            double g = 0.0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx < 0 ? 0 : (x + dx >= w ? w - 1 : x + dx);
                    const int yy = y + dy < 0 ? 0 : (y + dy >= h ? h - 1 : y + dy);
                    const double weight = (dx == 0 ? 2.0 : 1.0) * (dy == 0 ? 2.0 : 1.0);
                    g += (dx == 0 && dy == 0 ? 5.0 : weight * 0.55) * grain(xx, yy);
                }
            }
            p(x, y) = base + step + amplitude * share * g / 10.0;
        }
    }
    return p;
}

} // namespace test_support

#endif

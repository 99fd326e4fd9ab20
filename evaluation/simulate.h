// One simulated capture: the scene seen through a defocused lens (a disk of
// light whose radius grows with the distance from the focus), exposed onto
// a sensor with a full well, photon (shot) noise and read noise, and read
// out as the 48-bit image that the library takes. Deterministic for a given
// random stream.
#ifndef VORNELFOCUS_EVALUATION_SIMULATE_H
#define VORNELFOCUS_EVALUATION_SIMULATE_H

#include "scenes.h"
#include "vornelfocus.h"

#include <cstdint>
#include <vector>

namespace vfeval {

// A small, fast, seeded stream (splitmix64) with its own normal variates,
// so that every sweep draws the same numbers on every machine and under any
// number of threads.
struct random_stream {
    std::uint64_t state = 0;
    bool has_spare = false;
    double spare = 0;

    explicit random_stream(std::uint64_t seed) : state(seed) {}
    std::uint64_t next();
    double uniform(); // [0, 1)
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    double log_uniform(double low, double high); // spread evenly on a log scale
    double normal();                             // mean 0, standard deviation 1
};

struct sensor {
    double full_well;  // electrons at the top code
    double read_noise; // electrons, standard deviation
};
constexpr sensor standard_sensor{20000, 4};
constexpr sensor noisier_sensor{2000, 10};

// An image as the library takes it: the 40-byte header (biSize 40), then
// width x height pixels of red, green and blue 16-bit samples (48 bits) or
// of one 16-bit grey sample (16 bits).
struct capture_image {
    std::vector<unsigned char> bytes;
    int width = 0;
    int height = 0;
    int bytes_per_pixel = 6;

    const vornelfocus_image_header *header() const
    {
        return reinterpret_cast<const vornelfocus_image_header *>(bytes.data());
    }
    std::uint16_t green(int x, int y) const;
};

// The lens and the sensor of one sweep: where the focus lies, how fast the
// blur grows away from it, and how much light reaches the sensor.
struct optics {
    const scene *subject = nullptr;
    int truth = 0;         // the setting of best focus
    double blur_rate = 30; // settings per pixel of defocus radius
    double exposure = 1;   // electrons per full well for a scene sample of 65535
    sensor chip = standard_sensor;
};

// The radius of the defocus disk, in pixels, at a setting.
double defocus_radius(const optics &lens, int setting);

// How the capture is read out: the 48-bit image (the green sample repeated
// in red and blue), or one 16-bit grey sample a pixel (biBitCount 16).
enum class pixel_form {
    rgb48,
    grey16
};

// The light of the scene through the lens at a setting, before the sensor:
// the first min(rows, scene height) rows, in scene units (65535: the
// brightest sample the file can hold), row after row.
struct light_plane {
    int width = 0;
    int height = 0;
    std::vector<double> light;
};
light_plane defocused_light(const optics &lens, int setting, int rows);

// The first min(rows, plane height) rows of that light on the sensor:
// `exposure_scale` times the lens's exposure, photon and read noise,
// clipped at 0 and at 65535.
capture_image expose(const optics &lens, const light_plane &plane, int rows, double exposure_scale,
                     pixel_form form, random_stream &noise);

// The capture at a setting: the scene's width and min(rows, scene height)
// rows. exposure 1 puts the brightest sample the file can hold at the top
// code; above 1 clips.
capture_image capture_at(const optics &lens, int setting, int rows, random_stream &noise);

} // namespace vfeval

#endif

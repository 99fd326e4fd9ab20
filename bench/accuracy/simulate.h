// One simulated capture: the scene seen through a defocused lens (a disk of
// light of the given radius), exposed onto a sensor with a full well, photon
// (shot) noise and read noise, and read out as the 48-bit image that the
// library takes. Deterministic for a given random stream.
#ifndef VORNELFOCUS_ACCURACY_SIMULATE_H
#define VORNELFOCUS_ACCURACY_SIMULATE_H

#include "inputs.h"
#include "scenes.h"

#include <cstdint>

namespace vfacc {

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
    double normal(); // mean 0, standard deviation 1
};

struct sensor {
    double full_well = 20000; // electrons at the top code
    double read_noise = 4;    // electrons, standard deviation
};

// exposure: electrons per full well for a scene sample of 65535 (1 puts
// the brightest sample of the file at the top code; above 1 clips).
// radius: of the defocus disk, in pixels. The capture has the scene's width
// and min(rows, scene height) rows.
vftool::image48 simulate_capture(const scene &s, double radius, double exposure, const sensor &chip,
                                 int rows, random_stream &noise);

} // namespace vfacc

#endif

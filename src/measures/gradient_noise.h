// The noise of a capture as the gradient measure sees it: the variance of
// one sample as a function of brightness (photon and read noise, and what
// clipping at 0 leaves of them), estimated from the capture's quietest
// blocks at each brightness, and the gradient energy it adds.
#ifndef VORNELFOCUS_GRADIENT_NOISE_H
#define VORNELFOCUS_GRADIENT_NOISE_H

#include "measures/gradient_coarse.h"

#include <cstddef>
#include <cstdint>

namespace vornelfocus {

// The measure's blocks are this many interior pixels on a side.
constexpr std::size_t gradient_block_side = 16;

// What the measure gathered over one block of interior pixels.
struct gradient_block {
    std::uint64_t energy;         // sum of the squared Sobel responses, both directions
    std::uint64_t checker_energy; // sum of the squared checkerboard responses
    std::uint32_t brightness;     // sum of the samples (at most 256 x 65535)
    std::uint16_t count;          // interior pixels
    std::uint16_t clipped;        // of them, at 65535
};

// Room the estimate needs for count blocks, in bytes (64 bits: on a 32-bit
// target a huge region asks for more than the address space holds): 9 a
// block.
std::uint64_t gradient_noise_scratch_bytes(std::uint64_t count);

// The brightness bin of a block whose mean sample is mean (at least 0):
// the truncated root of the mean / 8, at most 31.
int gradient_brightness_bin(double mean);

// The brightness bin of a block of pixels pixels (at least 1) whose
// samples sum to brightness, as that of its mean.
int gradient_block_bin(std::uint64_t brightness, std::uint32_t pixels);

// The gradient energy (squared Sobel responses in both directions, summed
// over every pixel of the blocks) that the capture's noise alone gives,
// apart for the blocks counted and the others, with the pixels behind each
// (clipped ones add no noise) and the flat pixels the estimate rests on;
// and the same for the coarse scale's bins (gradient_coarse.h).
struct gradient_noise {
    double energy;
    double other_energy;
    double pixels;
    double other_pixels;
    double flat_pixels;
    double coarse_energy;
    double coarse_other_energy;
};

// The relative deviation of the noise's energy over pixels pixels, by
// chance and from the estimate's own flat pixels.
double gradient_noise_deviation(const gradient_noise &noise, double pixels);

// The relative deviation of the sum of the noise's energy at both scales,
// fine (over pixels pixels) and coarse (over a bin for every 16 of them),
// by chance and from the estimate's own flat pixels.
double gradient_noise_deviation(const gradient_noise &noise, double pixels, double fine_energy,
                                double coarse_energy);

// The model of the noise is made from every block; counted[k] says which
// part block k's energy goes to, coarse[k] holds its bins. scratch holds
// gradient_noise_scratch_bytes(count) bytes, aligned for a double.
void estimate_gradient_noise(const gradient_block *blocks, const coarse_block *coarse,
                             const unsigned char *counted, std::size_t count, void *scratch,
                             gradient_noise *out);

} // namespace vornelfocus

#endif

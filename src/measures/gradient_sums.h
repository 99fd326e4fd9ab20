// The kernels that add up the gradient measure's squared responses over a
// row, block by block, and their choice at run time. All give the same sums
// to the last bit (they are exact integers); the fastest one the processor
// has is used. Tests and benchmarks may pin one to check or measure it.
#ifndef VORNELFOCUS_GRADIENT_SUMS_H
#define VORNELFOCUS_GRADIENT_SUMS_H

#include "measures/green_sums.h"

#include <cstddef>
#include <cstdint>

namespace vornelfocus {

// The column responses of one row from the rows above (a), at (b) and below
// (c): the vertical smoothing a + 2b + c, difference c - a and second
// difference a - 2b + c. Their neighbours in the row make the responses of
// the row's pixels.
struct column_responses {
    std::int32_t *smooth;
    std::int32_t *difference;
    std::int32_t *second;
};

// Sets the column responses of columns 0 ... n - 1.
void respond_columns(const std::uint16_t *a, const std::uint16_t *b, const std::uint16_t *c,
                     std::size_t n, const column_responses &out);

// The squared responses of a row's interior pixels, added block by block:
// for pixel x (1 ... n - 2) of block (x - 1) / 16, energy[block] gains
// gx^2 + gy^2 (the Sobel responses across and down) and checker[block] the
// square of the checkerboard response [1 -2 1] x [1 -2 1].
void add_squared_responses(const column_responses &columns, std::size_t n, std::uint64_t *energy,
                           std::uint64_t *checker);

enum class gradient_kernel {
    automatic,
    portable,
    sse2,
    avx2,
    neon
};

// Whether this build and this processor can run kernel.
bool gradient_kernel_available(gradient_kernel kernel);

// Pins a kernel for later calls (automatic, the default, picks the fastest
// available; an unavailable one falls back to automatic). Not thread-safe.
void force_gradient_kernel(gradient_kernel kernel);

} // namespace vornelfocus

#endif

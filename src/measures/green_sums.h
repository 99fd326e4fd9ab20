// The kernels that sum the green samples of image columns for cal_fpal, and
// their choice at run time. All give the same sums to the last bit; the
// fastest one the processor has is used. Tests and benchmarks may pin one to
// check or measure it.
#ifndef VORNELFOCUS_GREEN_SUMS_H
#define VORNELFOCUS_GREEN_SUMS_H

#include <cstddef>
#include <cstdint>

// An AVX2 kernel, chosen at run time, on x86 built with GCC or Clang.
// Windows is left out: its 32-bit stack is not kept aligned for 32-byte
// vectors.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(_WIN32)
#define VORNELFOCUS_HAS_AVX2_KERNEL 1
#else
#define VORNELFOCUS_HAS_AVX2_KERNEL 0
#endif

namespace vornelfocus {

// Sets sums[x] to the sum of the green samples of column x over the first
// rows rows (1 or more), for columns x = 0 ... columns - 1 from pixels on;
// pixels are 6 bytes wide and rows row_bytes apart. Only those entries of
// sums are written.
void sum_green_columns(const unsigned char *pixels, std::size_t row_bytes, std::size_t columns,
                       int rows, std::uint32_t *sums);

enum class green_sum_kernel {
    automatic,
    portable,
    sse2,
    avx2
};

// Whether this build and this processor can run kernel.
bool green_sum_kernel_available(green_sum_kernel kernel);

// Pins a kernel for later calls (automatic, the default, picks the fastest
// available; an unavailable one falls back to automatic). Not thread-safe.
void force_green_sum_kernel(green_sum_kernel kernel);

} // namespace vornelfocus

#endif

// The x86 intrinsics of the vector kernels, included once for every file
// that has them, and whether this build has the AVX-512 ones (the AVX2
// ones: green_sums.h).
#ifndef VORNELFOCUS_VECTOR_INTRINSICS_H
#define VORNELFOCUS_VECTOR_INTRINSICS_H

#include "measures/green_sums.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if VORNELFOCUS_HAS_AVX2_KERNEL
// GCC 12 takes the AVX-512 intrinsics' undefined pass-through lanes for
// values used uninitialized (maybe, or surely where they are inlined at
// low optimisation); the warnings are told at the intrinsics' own lines.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// AVX-512 (F and BW), chosen at run time, on x86-64 built with GCC or
// Clang; Windows is left out as for AVX2.
#if VORNELFOCUS_HAS_AVX2_KERNEL && defined(__x86_64__)
#define VORNELFOCUS_HAS_AVX512_KERNEL 1
#else
#define VORNELFOCUS_HAS_AVX512_KERNEL 0
#endif

#endif

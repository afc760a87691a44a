// Whether the SSE2 intrinsics can be used: always on x86-64, on x86 when the compiler targets it;
// and AVX2, built whatever the baseline and used only behind a check of the processor. The fast
// paths that use them have plain equivalents for every other target.
#pragma once

#if !defined(FENMARK_NO_SIMD) && \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#include <emmintrin.h>
#define FENMARK_SSE2 1
#else
#define FENMARK_SSE2 0
#endif

// AVX2 only on x86 itself: WebAssembly's SSE2 emulation has no 256-bit vectors.
#if FENMARK_SSE2 && (defined(__GNUC__) || defined(__clang__)) && \
    (defined(__x86_64__) || defined(__i386__))
#define FENMARK_AVX2 1
#include <immintrin.h>
#endif

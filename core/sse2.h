// Whether the SSE2 intrinsics can be used: always on x86-64, on x86 when the compiler targets it.
// The fast paths that use them have plain equivalents for every other target.
#pragma once

#if !defined(FENMARK_NO_SIMD) && \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#include <emmintrin.h>
#define FENMARK_SSE2 1
#else
#define FENMARK_SSE2 0
#endif

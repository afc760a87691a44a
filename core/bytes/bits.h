// Bit tricks on the 64-bit masks that the vector passes give, for every build: the plain
// implementations walk the same masks.
#pragma once

#include <bitset>
#include <cstdint>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace fenmark {

// The index of the lowest set bit of mask, which is not 0.
inline unsigned LowestBit(std::uint64_t mask) {
#if defined(_MSC_VER) && !defined(__clang__)
  unsigned long bit;
  _BitScanForward64(&bit, mask);
  return bit;
#else
  return static_cast<unsigned>(__builtin_ctzll(mask));
#endif
}

inline unsigned CountBits(std::uint64_t mask) {
#if defined(_MSC_VER) && !defined(__clang__)
  return static_cast<unsigned>(std::bitset<64>(mask).count());
#else
  return static_cast<unsigned>(__builtin_popcountll(mask));
#endif
}

// Whether this processor runs the AVX2 implementations (with the bit counts they use).
bool HasAvx2();

}  // namespace fenmark

// Whether one short byte string begins within the first few dozen bytes of a line and ends
// there: the question the line walk asks of nearly every short line (a 第 near its start). Too
// short a stretch for a search's setup; with the bytes after it readable, two vectors hold it.
// The plain loop is always built, so that the tests hold the vector one against it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/bytes/byte_search.h"
#include "core/sse2.h"

namespace fenmark {

// Whether needle begins in bytes[0, size) and ends there.
inline bool HasNeedleNearPlain(const unsigned char* bytes, std::size_t size,
                               const ByteNeedles::Needle& needle) {
  for (std::size_t at = 0; at + needle.size <= size; ++at) {
    if (bytes[at] == needle.bytes[0] &&
        std::equal(needle.bytes + 1, needle.bytes + needle.size, bytes + at + 1)) {
      return true;
    }
  }
  return false;
}

// The most positions the vector test looks at.
inline constexpr std::size_t kNearPositions = 64;

// As HasNeedleNearPlain; bytes[0, readable) may be read (readable >= size).
inline bool HasNeedleNear(const unsigned char* bytes, std::size_t size, std::size_t readable,
                          const ByteNeedles::Needle& needle) {
#if FENMARK_SSE2
  const std::size_t positions = size >= needle.size ? size - needle.size + 1 : 0;
  // Sixteen positions a vector, each needle byte compared at its own offset.
  const std::size_t vectors = (positions + 15) / 16;
  if (needle.size >= 1 && positions >= 1 && positions <= kNearPositions &&
      readable >= 16 * vectors + needle.size - 1) {
    std::uint64_t hits = 0;
    for (std::size_t v = 0; v < vectors; ++v) {
      int found = 0xFFFF;
      for (std::size_t i = 0; i < needle.size; ++i) {
        const __m128i byte = _mm_set1_epi8(static_cast<char>(needle.bytes[i]));
        const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * v + i));
        found &= _mm_movemask_epi8(_mm_cmpeq_epi8(at, byte));
      }
      hits |= static_cast<std::uint64_t>(static_cast<unsigned>(found)) << (16 * v);
    }
    const std::uint64_t inside =
        positions == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << positions) - 1;
    return (hits & inside) != 0;
  }
#else
  (void)readable;
#endif
  return HasNeedleNearPlain(bytes, size, needle);
}

}  // namespace fenmark

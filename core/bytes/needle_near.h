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

#if FENMARK_SSE2
namespace near_detail {
// Whether the needle of kSize bytes begins among the first positions of bytes (at most
// kNearPositions), sixteen a vector, each needle byte compared at its own offset; the needle's
// size known here, so that its bytes are spread into vectors once a call.
template <std::size_t kSize>
bool HasNeedleNearVector(const unsigned char* bytes, std::size_t positions,
                         const ByteNeedles::Needle& needle) {
  __m128i pattern[kSize];
  for (std::size_t i = 0; i < kSize; ++i) {
    pattern[i] = _mm_set1_epi8(static_cast<char>(needle.bytes[i]));
  }
  const std::size_t vectors = (positions + 15) / 16;
  std::uint64_t hits = 0;
  for (std::size_t v = 0; v < vectors; ++v) {
    __m128i found = _mm_cmpeq_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * v)), pattern[0]);
    for (std::size_t i = 1; i < kSize; ++i) {
      const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * v + i));
      found = _mm_and_si128(found, _mm_cmpeq_epi8(at, pattern[i]));
    }
    hits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found))) << (16 * v);
  }
  const std::uint64_t inside =
      positions == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << positions) - 1;
  return (hits & inside) != 0;
}
}  // namespace near_detail
#endif

// As HasNeedleNearPlain; bytes[0, readable) may be read (readable >= size).
inline bool HasNeedleNear(const unsigned char* bytes, std::size_t size, std::size_t readable,
                          const ByteNeedles::Needle& needle) {
#if FENMARK_SSE2
  const std::size_t positions = size >= needle.size ? size - needle.size + 1 : 0;
  const std::size_t vectors = (positions + 15) / 16;
  if (needle.size >= 1 && positions >= 1 && positions <= kNearPositions &&
      readable >= 16 * vectors + needle.size - 1) {
    switch (needle.size) {
      case 1:
        return near_detail::HasNeedleNearVector<1>(bytes, positions, needle);
      case 2:
        return near_detail::HasNeedleNearVector<2>(bytes, positions, needle);
      default:
        static_assert(ByteNeedles::kMaxNeedleBytes == 3, "a case for every needle size");
        return near_detail::HasNeedleNearVector<3>(bytes, positions, needle);
    }
  }
#else
  (void)readable;
#endif
  return HasNeedleNearPlain(bytes, size, needle);
}

// What begins a shared line's break in a book's code page: a TAB, three spaces, or `pair`, the
// first three bytes of two U+3000.
struct BreakStarts {
  unsigned char pair[3] = {};
};

// Whether a break begins in bytes[0, size) and ends in bytes[0, readable) (readable >= size).
inline bool BreakBeginsPlain(const unsigned char* bytes, std::size_t size, std::size_t readable,
                             const BreakStarts& starts) {
  for (std::size_t at = 0; at < size; ++at) {
    if (bytes[at] == '\t') return true;
    if (readable - at < 3) continue;
    if (bytes[at] == ' ' && bytes[at + 1] == ' ' && bytes[at + 2] == ' ') return true;
    if (std::equal(starts.pair, starts.pair + 3, bytes + at)) return true;
  }
  return false;
}

// As BreakBeginsPlain.
inline bool BreakBegins(const unsigned char* bytes, std::size_t size, std::size_t readable,
                        const BreakStarts& starts) {
#if FENMARK_SSE2
  // Sixteen positions a vector, each start's bytes compared at their offsets and the three joined
  // before they leave the vector; the first vector that holds one ends the test.
  const std::size_t vectors = (size + 15) / 16;
  if (readable >= 16 * vectors + 2) {
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i pair0 = _mm_set1_epi8(static_cast<char>(starts.pair[0]));
    const __m128i pair1 = _mm_set1_epi8(static_cast<char>(starts.pair[1]));
    const __m128i pair2 = _mm_set1_epi8(static_cast<char>(starts.pair[2]));
    for (std::size_t v = 0; v < vectors; ++v) {
      const unsigned char* p = bytes + 16 * v;
      const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
      const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
      const __m128i spaces =
          _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(b0, space), _mm_cmpeq_epi8(b1, space)),
                        _mm_cmpeq_epi8(b2, space));
      const __m128i pairs =
          _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(b0, pair0), _mm_cmpeq_epi8(b1, pair1)),
                        _mm_cmpeq_epi8(b2, pair2));
      const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(b0, tab), _mm_or_si128(spaces, pairs));
      unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(found));
      if (size - 16 * v < 16) hits &= (1u << (size - 16 * v)) - 1;
      if (hits != 0) return true;
    }
    return false;
  }
#endif
  return BreakBeginsPlain(bytes, size, readable, starts);
}

}  // namespace fenmark

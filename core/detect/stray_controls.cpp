#include "core/detect/stray_controls.h"

#include <algorithm>

#include "core/bytes/bits.h"
#include "core/sse2.h"

namespace fenmark::detect {

std::size_t CountStrayControlsPlain(const unsigned char* bytes, std::size_t size) {
  return static_cast<std::size_t>(std::count_if(bytes, bytes + size, IsStrayControl));
}

std::size_t CountStrayControls(const unsigned char* bytes, std::size_t size) {
  std::size_t count = 0;
  std::size_t i = 0;
#if FENMARK_SSE2
  // Text's control bytes are its line ends, a few in a hundred: a vector without one below 0x20
  // costs a comparison, and the others are told apart only where there are any.
  const __m128i highest = _mm_set1_epi8(0x1F);
  for (; size - i >= 16; i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    auto controls =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(b, highest), b)));
    if (controls == 0) continue;
    __m128i allowed = _mm_setzero_si128();
    for (const char byte : {'\0', '\t', '\n', '\f', '\r', '\x1A', '\x1B'}) {
      allowed = _mm_or_si128(allowed, _mm_cmpeq_epi8(b, _mm_set1_epi8(byte)));
    }
    controls &= ~static_cast<unsigned>(_mm_movemask_epi8(allowed));
    count += CountBits(controls);
  }
#endif
  return count + CountStrayControlsPlain(bytes + i, size - i);
}

}  // namespace fenmark::detect

#include "core/parse/extended/line_split.h"

#include "core/bytes/bits.h"
#include "core/sse2.h"
#include "core/text/unicode.h"

namespace fenmark::extended {

std::size_t FindLineEnd(const char16_t* text, std::size_t length) {
  std::size_t at = 0;
#if FENMARK_SSE2
  const __m128i lf = _mm_set1_epi16(u'\n');
  const __m128i cr = _mm_set1_epi16(u'\r');
  const __m128i ps = _mm_set1_epi16(static_cast<short>(0x2029));
  for (; length - at >= 8; at += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, lf), _mm_cmpeq_epi16(units, cr)),
                     _mm_cmpeq_epi16(units, ps));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return at + LowestBit(mask) / 2;
  }
#endif
  while (at < length && !IsLineEndUnit(text[at])) ++at;
  return at;
}

}  // namespace fenmark::extended

// The first look at every line: whether it can hold a heading at all. Inline, since it runs on
// every line of the book and turns away nearly all of them.
#pragma once

#include <string_view>

#include "core/parse/extended/cjk_bits.h"
#include "core/parse/extended/line_shape.h"
#include "core/parse/extended/numerals.h"
#include "core/sse2.h"

namespace fenmark::extended {

// Ideographs that begin a heading: 第, 正 (正文), 卷, Chinese numerals, the first characters of
// prologue words.
inline constexpr CjkBits kHeadingStarters(
    u"第正卷"
    u"零一二三四五六七八九十两兩百千万萬壹贰貳叁參肆伍陆陸柒捌玖拾佰仟廿卅"
    u"序楔引前番尾后後终終大外附代自跋出");

// Marks that may stand before a 第 as decoration: ===第3章===, 5.第5章, 【第一章】.
bool IsDecoration(char16_t ch);

// Below the ideographs: digits, brackets, C/P (Chapter, Part), 〇 ○ and decorations.
bool IsOtherStarter(char16_t ch);

inline bool IsHeadingStarter(char16_t ch) {
  return CjkBits::IsIdeograph(ch) ? kHeadingStarters.Has(ch) : IsOtherStarter(ch);
}

// A 第 after a lead stands within this many units of the line's first character.
inline constexpr std::size_t kMarkerWindow = 13;

// Whether text[from, from + kMarkerWindow) holds a 第.
inline bool HasMarkerNear(std::u16string_view text, std::size_t from) {
  const std::size_t left = text.size() - from;
#if FENMARK_SSE2
  if (left >= 16) {
    const __m128i marker = _mm_set1_epi16(static_cast<short>(u'第'));
    const auto* at = reinterpret_cast<const __m128i*>(text.data() + from);
    const int low = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(at), marker));
    const int high = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(at + 1), marker));
    return ((static_cast<unsigned>(high) << 16 | static_cast<unsigned>(low)) &
            ((1u << (2 * kMarkerWindow)) - 1)) != 0;
  }
#endif
  const std::size_t span = left < kMarkerWindow ? left : kMarkerWindow;
  for (std::size_t i = 0; i < span; ++i) {
    if (text[from + i] == u'第') return true;
  }
  return false;
}

// Whether the line's last character but trailing white space is a numeral.
inline bool EndsInNumeral(std::u16string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsIndentSpace(text[end - 1])) --end;
  return end > 0 && IsNumeral(text[end - 1]);
}

// The gate in the parts that a scan which has not decoded a line can answer from its bytes.
// First: the line's first character after its indent, and a lower bound on its units from there.
// MayHoldHeading is false wherever this is; whatever widens it must widen this with it.
inline bool MayStartHeading(char16_t first, std::size_t minUnits) {
  if (!CjkBits::IsIdeograph(first)) return IsOtherStarter(first);
  return kHeadingStarters.Has(first) || minUnits <= kMaxHeadingUnits;
}
// Whether such a line needs the rest of the gate: a short line that starts with an ideograph
// that is no heading starter.
inline bool NeedsShortLineTest(char16_t first) {
  return CjkBits::IsIdeograph(first) && !kHeadingStarters.Has(first);
}
// The rest, for that short line: a 第 within kMarkerWindow units of its first character, or a
// numeral last (trailing white space aside) when the scheme has title numerals.
inline bool ShortLineMayHoldHeading(bool markerNear, bool endsInNumeral, bool titleNumerals) {
  return markerNear || (titleNumerals && endsInNumeral);
}

// The line starts with a heading starter, or is short, starts with an ideograph and holds a 第
// near its start (浮生尽之第一章) or, when titleNumerals, ends in a numeral (星野变 三). A line of
// indent alone holds none.
inline bool MayHoldHeading(std::u16string_view text, bool titleNumerals) {
  const std::size_t from = SkipIndent(text);
  if (from == text.size()) return false;
  const char16_t first = text[from];
  if (!MayStartHeading(first, text.size() - from)) return false;
  if (!NeedsShortLineTest(first)) return true;
  return ShortLineMayHoldHeading(HasMarkerNear(text, from), titleNumerals && EndsInNumeral(text),
                                 titleNumerals);
}

}  // namespace fenmark::extended

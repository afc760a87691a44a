// The numerals of chapter numbers: ASCII and full-width digits, Chinese numerals in their common
// and formal (大写) forms.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/parse/extended/cjk_bits.h"
#include "core/parse/extended/lexicon.h"
#include "core/parse/heading_parser.h"

namespace fenmark::extended {

// Inline: the gate asks about the last character of nearly every short line.
inline bool IsArabicDigit(char16_t ch) {  // 0-9, ０-９
  return (ch >= u'0' && ch <= u'9') || (ch >= u'０' && ch <= u'９');
}

constexpr CjkBits MakeNumeralIdeographs() {
  CjkBits bits;
  for (const lexicon::Numeral& numeral : lexicon::kNumerals) bits.Add(numeral.ch);
  return bits;
}
// The ideographs among the numerals (all but 〇 and ○).
inline constexpr CjkBits kNumeralIdeographs = MakeNumeralIdeographs();

// 零〇○一…九十百千万 with 两兩, 廿 (20) 卅 (30) and the formal 壹贰…仟; narrow: only the legacy set
// 零一二三四五六七八九十两百千.
inline bool IsChineseNumeral(char16_t ch, bool narrow = false) {
  if (!CjkBits::IsIdeograph(ch)) return ch == u'〇' || ch == u'○' ? !narrow : false;
  return kNumeralIdeographs.Has(ch) && (!narrow || IsNumeralChar(ch));
}
inline bool IsNumeral(char16_t ch, bool narrow = false) {
  return narrow ? (ch >= u'0' && ch <= u'9') || IsChineseNumeral(ch, true)
                : IsArabicDigit(ch) || IsChineseNumeral(ch);
}

// The value of a run of numerals ("一百二十三", "三零七", "１２", "两千"), -1 when the run mixes
// digits and Chinese numerals or is too long to be a chapter number.
std::int64_t NumeralValue(std::u16string_view run);

}  // namespace fenmark::extended

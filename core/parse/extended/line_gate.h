// The first look at every line: whether it can hold a heading at all. Inline, since it runs on
// every line of the book and turns away nearly all of them. This is the one place that says which
// lines the rules look at; a pre-filter that hands the rules only candidate lines must hand on
// every line this contract names, with its neighbours (blank or not), and may drop the rest.
//
// A candidate line is, after its indentation (U+3000, TAB, U+0020, U+00A0):
//   1. a line whose first character is in kHeadingStarters (第 正 卷, every Chinese numeral, the
//      first character of every prologue word, 上 中 下) or in kOtherStarters (ASCII and full-width
//      digits, the decorations, the opening brackets, C c P p 〔, 〇 ○); when it starts with
//      anything but 第 and runs longer than kMaxHeadingUnits units, only if it holds a 第 within
//      kMarkerWindow units or a shared line's break (TAB, two U+3000, three spaces) within
//      kBreakWindow units of its first character; a short line that starts with a Chinese
//      numeral or digits, or with a prologue word's first character or a half other than 第 正 卷,
//      only if it begins their shape (BeginsStartersShape: 一、, 十二, 1.标题, 12：标题, 后记,
//      上卷), else as kinds 2-4 say;
//   2. a line of at most kMaxHeadingUnits (60) units from its first character that holds a 第
//      within its first kMarkerWindow (13) units (浮生尽之第一章, VIP章节 第1章), unless it starts
//      with a quote or a sentence mark (kProseLeads) that is no heading starter;
//   3. in a book whose scheme has title-numeral stems, such a short line that begins with an
//      ideograph (or a digit) and ends in a numeral after white space (星野变 三);
//   4. such a short line that begins with an ideograph or a digit and ends in a closing bracket
//      or in the last character of a prologue word (我与地坛（代序）, 时光之末   后记);
//   5. in a book whose scheme is bare titles (Scheme::standalone), a line of at most
//      kMaxStandaloneLineUnits units with a blank line before or after it (see standalone.h).
// Rules::Observe tallies only lines of kinds 1-4 for the scheme (and feeds every line to the
// standalone spread, which reads only its length and its neighbours); Rules::Next classifies only
// lines of kinds 1-5. The first pass (Observe) needs every line of the sample for the
// standalone spread's line count and for the body text's indentation (whether a line that is no
// candidate starts with white space: sections are set off unlike the body); a pre-filter may hand
// it the lines that no kind above and no bare title's shape can take as counts of their kind
// (blank, flush, indented: Rules::ObservePlain), and long lines by their first unit.
#pragma once

#include <algorithm>
#include <string_view>

#include "core/parse/extended/cjk_bits.h"
#include "core/parse/extended/lexicon.h"
#include "core/parse/extended/line_shape.h"
#include "core/parse/extended/numerals.h"
#include "core/sse2.h"

namespace fenmark::extended {

// The first characters of the prologue words, every one an ideograph (the assert below).
constexpr CjkBits MakePrologueStarts() {
  CjkBits bits;
  for (std::u16string_view word : lexicon::kPrologueWords) bits.Add(word[0]);
  return bits;
}
inline constexpr CjkBits kPrologueStarts = MakePrologueStarts();
constexpr bool EveryPrologueWordStartsWithAnIdeograph() {
  for (std::u16string_view word : lexicon::kPrologueWords) {
    if (!CjkBits::IsIdeograph(word[0])) return false;
  }
  return true;
}
static_assert(EveryPrologueWordStartsWithAnIdeograph(), "kPrologueStarts holds every word's start");

// Ideographs that begin a heading: 第, 正 (正文), 卷, Chinese numerals, the first characters of
// prologue words, the halves (上卷, 下部).
constexpr CjkBits MakeHeadingStarters() {
  CjkBits bits(lexicon::kOtherStarters);
  for (const lexicon::Numeral& numeral : lexicon::kNumerals) bits.Add(numeral.ch);
  for (std::u16string_view word : lexicon::kPrologueWords) bits.Add(word[0]);
  bits.Add(lexicon::kHalves);
  return bits;
}
inline constexpr CjkBits kHeadingStarters = MakeHeadingStarters();

// Starters that begin a shape only with what follows them: a Chinese numeral begins a numbered
// heading only before the line's end, white space or a number's mark (一、, 十二, 三 标题); the
// first character of a prologue word or a half, other than 第 正 卷, only as the start of its
// word (后记, 大结局, 上卷). A short line that starts with one and begins none of these (一个人…,
// 大家…, 后来…, 陆小凤… with 陆 a formal 6) is judged as a line without a starter is, by a 第 near
// its start and by its end: the classifier takes nothing else from such a start.
constexpr CjkBits MakeNumeralStarters() {
  CjkBits bits;
  for (const lexicon::Numeral& numeral : lexicon::kNumerals) bits.Add(numeral.ch);
  return bits;
}
inline constexpr CjkBits kNumeralStarters = MakeNumeralStarters();
constexpr CjkBits MakeWordStarters() {
  CjkBits bits;
  for (std::u16string_view word : lexicon::kPrologueWords) {
    if (!lexicon::Contains(lexicon::kOtherStarters, word[0]) && !kNumeralStarters.Has(word[0]))
      bits.Add(word[0]);
  }
  bits.Add(lexicon::kHalves);
  return bits;
}
inline constexpr CjkBits kWordStarters = MakeWordStarters();

// Characters enough to tell whether a line begins its starter's shape: a numeral run of a
// chapter number and the mark after it; the longest prologue word (a half and its unit are two).
inline constexpr std::size_t kStartLookUnits = 8;
constexpr std::size_t LongestPrologueWord() {
  std::size_t longest = 2;
  for (std::u16string_view word : lexicon::kPrologueWords) longest = std::max(longest, word.size());
  return longest;
}
inline constexpr std::size_t kStartWordUnits = LongestPrologueWord();
static_assert(kStartWordUnits <= kStartLookUnits, "kStartLookUnits holds every prologue word");

// Whether first is one of the starters whose shape needs what follows it (below): digits too,
// since a numbered heading's run of them is followed by its mark (1.失业, 12：标题, 001 标题) and
// a note or a date is not (１黌門秀士：…, 1949年…).
inline bool IsShapedStarter(char16_t first) {
  return CjkBits::IsIdeograph(first) ? kNumeralStarters.Has(first) || kWordStarters.Has(first)
                                     : IsArabicDigit(first);
}
// Whether a line that starts with start (at most kStartLookUnits characters after its indent;
// whole: they are all the line holds) begins a shape its first character begins. True for every
// starter but those above. A run of numbers begins one before the line's end, white space or a
// number's mark (ParseNumbered's, which also stand as decorations before 第: 5.第5章, 10、第十章).
inline bool BeginsStartersShape(std::u16string_view start, bool whole) {
  const char16_t first = start[0];
  if (!IsShapedStarter(first)) return true;
  const bool digits = IsArabicDigit(first);
  if (digits || kNumeralStarters.Has(first)) {
    std::size_t i = 1;
    while (i < start.size() && (digits ? IsArabicDigit(start[i]) : IsChineseNumeral(start[i]))) ++i;
    if (i == start.size()) return whole || i == kStartLookUnits;
    const char16_t mark = start[i];
    return IsIndentSpace(mark) || lexicon::Contains(lexicon::kNumberDots, mark) ||
           lexicon::Contains(lexicon::kNumberComma, mark) ||
           (digits && lexicon::Contains(lexicon::kDigitMarks, mark));
  }
  if (start.size() >= 2 && lexicon::Contains(lexicon::kHalves, first)) {
    for (const lexicon::Unit& unit : lexicon::kHalfUnits) {
      if (unit.ch == start[1]) return true;
    }
  }
  for (std::u16string_view word : lexicon::kPrologueWords) {
    if (start.substr(0, word.size()) == word) return true;
  }
  return false;
}

// Marks that may stand before a 第 as decoration (===第3章===, 5.第5章, 【第一章】), digits
// included.
constexpr UnitBits MakeDecorations() {
  UnitBits bits(lexicon::kDecorations);
  bits.Add(u"0123456789０１２３４５６７８９");
  return bits;
}
inline constexpr UnitBits kDecorations = MakeDecorations();

// Below the ideographs: decorations and digits, brackets, C/P (Chapter, Part), 〇 ○.
constexpr UnitBits MakeOtherStarters() {
  UnitBits bits = MakeDecorations();
  bits.Add(lexicon::kLatinStarters).Add(lexicon::kOpenBrackets);
  for (const lexicon::Numeral& numeral : lexicon::kNumerals) {
    if (!CjkBits::IsIdeograph(numeral.ch)) bits.Add(numeral.ch);
  }
  return bits;
}
inline constexpr UnitBits kOtherStarters = MakeOtherStarters();

// The marks that make a lead before 第 a sentence: the lead-sentence guard asks this set, and a
// line that starts with one, no heading starter, holds no 第 heading (most such lines are speech).
constexpr UnitBits MakeProseLeads() {
  UnitBits bits(lexicon::kClauseMarks);
  bits.Add(lexicon::kSentenceEnds).Add(lexicon::kQuotes);
  return bits;
}
inline constexpr UnitBits kProseLeads = MakeProseLeads();

constexpr bool IsDecoration(char16_t ch) { return kDecorations.Has(ch); }
constexpr bool IsOtherStarter(char16_t ch) { return kOtherStarters.Has(ch); }

constexpr bool IsHeadingStarter(char16_t ch) {
  return CjkBits::IsIdeograph(ch) ? kHeadingStarters.Has(ch) : IsOtherStarter(ch);
}

// Every word the classifier looks for at a line's start passes the gate.
constexpr bool GateTakesEveryStart() {
  for (std::u16string_view word : lexicon::kPrologueWords) {
    if (!kHeadingStarters.Has(word[0])) return false;
  }
  for (char16_t ch : lexicon::kOpenBrackets) {
    if (!kOtherStarters.Has(ch)) return false;
  }
  for (const lexicon::Numeral& numeral : lexicon::kNumerals) {
    if (!IsHeadingStarter(numeral.ch)) return false;
  }
  for (char16_t ch : lexicon::kTitleMarks) {
    if (!kDecorations.Has(ch)) return false;
  }
  for (char16_t ch : lexicon::kHalves) {
    if (!kHeadingStarters.Has(ch)) return false;
  }
  return kHeadingStarters.Has(u'第');
}
static_assert(GateTakesEveryStart(), "the gate lets through every start the classifier takes");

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

// The last characters of the prologue words: a short line ending in one, or in a closing
// bracket, may end in a prologue word (我与地坛（代序）).
constexpr CjkBits MakePrologueEnds() {
  CjkBits bits;
  for (std::u16string_view word : lexicon::kPrologueWords) bits.Add(word[word.size() - 1]);
  return bits;
}
inline constexpr CjkBits kPrologueEnds = MakePrologueEnds();

// Whether a line's last character may end a prologue word.
inline bool IsPrologueEnd(char16_t last) {
  return CjkBits::IsIdeograph(last) ? kPrologueEnds.Has(last)
                                    : lexicon::Contains(lexicon::kCloseBrackets, last);
}

// Whether the line's last character but trailing white space may end a prologue word.
inline bool EndsLikePrologue(std::u16string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsIndentSpace(text[end - 1])) --end;
  return end > 0 && IsPrologueEnd(text[end - 1]);
}

// Whether the line ends, trailing white space aside, as a title numeral does: in a run of
// numerals with white space before it (星野变 三), which a date or a count (更新时间:2007-11-16,
// 字数3000) does not have.
inline bool EndsLikeTitleNumeral(std::u16string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsIndentSpace(text[end - 1])) --end;
  std::size_t run = end;
  while (run > 0 && IsNumeral(text[run - 1])) --run;
  return run < end && run > 0 && IsIndentSpace(text[run - 1]);
}

// The gate in the parts that a scan which has not decoded a line can answer from its bytes.
// First: the line's first character after its indent, and a lower bound on its units from there.
// MayHoldHeading is false wherever this is; whatever widens it must widen this with it.
inline bool MayStartHeading(char16_t first, std::size_t minUnits) {
  return IsHeadingStarter(first) || (minUnits <= kMaxHeadingUnits && !kProseLeads.Has(first));
}
// Whether such a line needs the rest of the gate: a short line that starts with no heading
// starter.
inline bool NeedsShortLineTest(char16_t first) { return !IsHeadingStarter(first); }
// Whether the rest may look at such a line's end too: a title before a prologue word or a
// numeral begins with an ideograph or digits (2019年版 后记); a line led by anything else (a
// quote, a Latin word) is a heading only by a 第 after its lead, as the legacy rule takes VIP章节
// 第1章.
inline bool ShortLineEndMatters(char16_t first) {
  return CjkBits::IsIdeograph(first) || IsArabicDigit(first);
}
// The rest, for that short line: a 第 within kMarkerWindow units of its first character, or,
// when its end matters, a last character (trailing white space aside) that may end a prologue
// word (IsPrologueEnd), or a numeral last when the scheme has title numerals.
inline bool ShortLineMayHoldHeading(bool markerNear, bool endsLikePrologue, bool endsInNumeral,
                                    bool titleNumerals) {
  return markerNear || endsLikePrologue || (titleNumerals && endsInNumeral);
}

// A heading that starts with anything but 第 has at most kMaxHeadingUnits units unless its first
// paragraph shares its line (1.失业　　香橙失业了…), whose break (a TAB, two U+3000, three
// spaces) then stands within kBreakWindow units of its start (a few spaces before the break are
// left out of the heading), or unless a 第 follows a lead near its start (正文 第二回 …, whose
// title may run long). A longer line that starts with such a starter needs one of the two.
inline constexpr std::size_t kBreakWindow = kMaxHeadingUnits + 8;
inline bool NeedsLongLineTest(char16_t first, std::size_t minUnits) {
  return first != u'第' && minUnits > kMaxHeadingUnits && !NeedsShortLineTest(first);
}
// Whether text[from, from + kBreakWindow) holds the break of a shared line.
inline bool HasBreakNear(std::u16string_view text, std::size_t from) {
  const std::size_t end = std::min(text.size(), from + kBreakWindow);
  for (std::size_t i = from; i < end; ++i) {
    const char16_t ch = text[i];
    if (ch == u'\t' || (ch == u'\u3000' && i + 1 < text.size() && text[i + 1] == u'\u3000') ||
        (ch == u' ' && i + 2 < text.size() && text[i + 1] == u' ' && text[i + 2] == u' '))
      return true;
  }
  return false;
}

// The line starts with a heading starter (and, when long, holds a 第 or a shared line's break
// near its start), or is short and holds a 第 near its start (浮生尽之第一章), or is short, starts
// with an ideograph and ends like a prologue word or, when titleNumerals, like a title numeral
// (星野变 三).
// A line of indent alone holds none.
inline bool MayHoldHeading(std::u16string_view text, bool titleNumerals) {
  const std::size_t from = SkipIndent(text);
  if (from == text.size()) return false;
  const char16_t first = text[from];
  const std::size_t units = text.size() - from;
  if (!MayStartHeading(first, units)) return false;
  if (!NeedsShortLineTest(first) &&
      (units > kMaxHeadingUnits ||
       BeginsStartersShape(text.substr(from, kStartLookUnits), units <= kStartLookUnits))) {
    return !NeedsLongLineTest(first, units) || HasMarkerNear(text, from) ||
           HasBreakNear(text, from);
  }
  const bool endMatters = ShortLineEndMatters(first);
  return ShortLineMayHoldHeading(HasMarkerNear(text, from), endMatters && EndsLikePrologue(text),
                                 endMatters && titleNumerals && EndsLikeTitleNumeral(text),
                                 titleNumerals);
}

}  // namespace fenmark::extended

#include "core/parse/extended/numbered.h"

#include <algorithm>

#include "core/parse/extended/lexicon.h"
#include "core/parse/extended/line_shape.h"
#include "core/parse/extended/numerals.h"
#include "core/parse/extended/prose_guards.h"

namespace fenmark::extended {
namespace {

constexpr std::size_t kMaxArabicDigits = 5;
constexpr std::size_t kMaxChineseDigits = 8;
// Longest line taken as title plus numeral.
constexpr std::size_t kMaxTitleNumeralUnits = 24;
constexpr std::size_t kMaxStemUnits = 16;

std::size_t SkipSpaces(std::u16string_view text, std::size_t i, std::size_t end) {
  while (i < end && IsIndentSpace(text[i])) ++i;
  return i;
}

char16_t AsciiLower(char16_t ch) { return ch >= u'A' && ch <= u'Z' ? ch + (u'a' - u'A') : ch; }

bool StartsWithWord(std::u16string_view text, std::size_t from, std::u16string_view word) {
  if (text.size() - from < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (AsciiLower(text[from + k]) != word[k]) return false;
  }
  return true;
}

// The shape a run of numerals and the mark after it make; kNone when the mark joins the number to
// a word (300下, 一个) or makes it a decimal (1.5).
Form ShapeAfterRun(std::u16string_view text, std::size_t i, bool arabic) {
  if (i == text.size() || IsIndentSpace(text[i])) {
    return arabic ? Form::kArabicSpace : Form::kChineseSpace;  // or bare: told by the caller
  }
  const char16_t mark = text[i];
  const bool dot = lexicon::Contains(lexicon::kNumberDots, mark);
  const bool comma = lexicon::Contains(lexicon::kNumberComma, mark);
  if (arabic) {
    if (dot) {
      return i + 1 < text.size() && IsArabicDigit(text[i + 1]) ? Form::kNone : Form::kArabicDot;
    }
    if (comma) return Form::kArabicComma;
    // A digit after a dash makes a date or a range (2010-04-23, 1871-1881), not a heading.
    if ((mark == u'-' || mark == u'—') && i + 1 < text.size() && IsArabicDigit(text[i + 1]))
      return Form::kNone;
    return lexicon::Contains(lexicon::kDigitMarks, mark) ? Form::kArabicMark : Form::kNone;
  }
  return comma || dot ? Form::kChineseComma : Form::kNone;
}

}  // namespace

Candidate ParseNumbered(std::u16string_view text, std::size_t from, bool sharedLine) {
  std::size_t i = from;
  const std::size_t open = lexicon::kOpenBrackets.find(text[i]);
  const bool bracket = open != std::u16string_view::npos;
  if (bracket) ++i;
  if (i >= text.size()) return {};
  const bool arabic = IsArabicDigit(text[i]);
  if (!arabic && !IsChineseNumeral(text[i])) return {};
  const std::size_t runStart = i;
  const std::size_t maxRun = arabic ? kMaxArabicDigits : kMaxChineseDigits;
  while (i < text.size() && i - runStart <= maxRun &&
         (arabic ? IsArabicDigit(text[i]) : IsChineseNumeral(text[i])))
    ++i;
  if (i - runStart > maxRun) return {};
  const std::size_t runEnd = i;

  Form form = Form::kNone;
  if (bracket) {
    if (i >= text.size() || text[i] != lexicon::kCloseBrackets[open]) return {};
    form = Form::kArabicMark;
  } else {
    form = ShapeAfterRun(text, i, arabic);
    if (form == Form::kNone) return {};
  }
  // Only a line of the right shape is measured to its end.
  const std::size_t end = HeadingTextEnd(text, from, sharedLine);
  if (end - from > kMaxHeadingUnits || i > end) return {};
  if (i == end && !bracket) form = arabic ? Form::kArabicBare : Form::kChineseBare;
  if (i < end) ++i;
  const std::int64_t number = NumeralValue(text.substr(runStart, runEnd - runStart));
  if (number < 0) return {};
  if (HoldsSentence(text, SkipSpaces(text, i, end), end)) return {};
  return MakeCandidate(form, from, end, number);
}

Candidate ParseLatin(std::u16string_view text, std::size_t from, bool sharedLine) {
  std::size_t i = from;
  if (StartsWithWord(text, from, u"chapter")) {
    i += 7;
  } else if (StartsWithWord(text, from, u"part")) {
    i += 4;
  } else {
    return {};
  }
  const std::size_t end = HeadingTextEnd(text, from, sharedLine);
  if (end - from > kMaxHeadingUnits) return {};
  i = SkipSpaces(text, i, end);
  const std::size_t runStart = i;
  while (i < end && IsArabicDigit(text[i])) ++i;
  if (i == runStart || i - runStart > kMaxArabicDigits) return {};
  if (i < end && !IsTitleSeparator(text[i]) && text[i] < 0x3000) return {};  // Part2b, chapter1s
  if (HoldsSentence(text, i, end)) return {};
  return MakeCandidate(Form::kLatin, from, end, NumeralValue(text.substr(runStart, i - runStart)));
}

namespace {

// The heading text of a volume or a half whose name ends before title: nothing or a separator
// and a title that is no sentence. Its end, or from when there is none.
std::size_t NamedPartEnd(std::u16string_view text, std::size_t from, std::size_t title,
                         bool sharedLine) {
  const std::size_t end = HeadingTextEnd(text, from, sharedLine);
  if (end - from > kMaxHeadingUnits || title > end ||
      (title < end && !IsTitleSeparator(text[title])))
    return from;  // 卷一卷, 上集说到
  return HoldsSentence(text, title, end) ? from : end;
}

// 1 for 上, 2 for 中, 3 for 下; 0 for any other.
std::int64_t HalfValue(char16_t ch) {
  const std::size_t at = lexicon::kHalves.find(ch);
  return at == std::u16string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

}  // namespace

Candidate ParseJuan(std::u16string_view text, std::size_t from, bool sharedLine) {
  std::size_t i = from + 1;
  const std::size_t runStart = i;
  while (i < text.size() && i - runStart <= kMaxChineseDigits && IsNumeral(text[i])) ++i;
  std::int64_t number = NumeralValue(text.substr(runStart, i - runStart));
  if (i == runStart && i < text.size() && HalfValue(text[i]) > 0) number = HalfValue(text[i++]);
  if (i == runStart || i - runStart > kMaxChineseDigits) return {};  // 卷起
  const std::size_t end = NamedPartEnd(text, from, i, sharedLine);
  if (end == from) return {};
  Candidate found = MakeCandidate(Form::kJuan, from, end, number);
  found.level = Level::kVolume;
  return found;
}

Candidate ParseHalf(std::u16string_view text, std::size_t from, bool sharedLine) {
  if (from + 1 >= text.size()) return {};
  for (const lexicon::Unit& unit : lexicon::kHalfUnits) {
    if (unit.ch != text[from + 1]) continue;
    const std::size_t end = NamedPartEnd(text, from, from + 2, sharedLine);
    if (end == from) return {};
    Candidate found = MakeCandidate(Form::kJuan, from, end, HalfValue(text[from]));
    found.level = unit.level;
    return found;
  }
  return {};
}

Candidate ParseTitleNumeral(std::u16string_view text, std::size_t from) {
  const std::size_t end = TrimmedLineEnd(text, from);
  if (end - from > kMaxTitleNumeralUnits || end == from || !IsNumeral(text[end - 1])) return {};
  std::size_t runStart = end;
  while (runStart > from && IsNumeral(text[runStart - 1])) --runStart;
  if (runStart == end || runStart == from || !IsIndentSpace(text[runStart - 1])) return {};
  std::size_t stemEnd = runStart;
  while (stemEnd > from && IsIndentSpace(text[stemEnd - 1])) --stemEnd;
  if (stemEnd == from || stemEnd - from > kMaxStemUnits) return {};
  for (std::size_t k = from; k < stemEnd; ++k) {
    const char16_t ch = text[k];
    if (IsSentenceMark(ch) || ch == u'：' || IsNumeral(ch)) return {};
  }
  const std::int64_t number = NumeralValue(text.substr(runStart, end - runStart));
  if (number < 0) return {};
  Candidate found = MakeCandidate(Form::kTitleNumeral, from, end, number);
  found.stem = text.substr(from, stemEnd - from);
  return found;
}

}  // namespace fenmark::extended

#include "core/parse/extended/standalone.h"

#include "core/parse/extended/cjk_bits.h"
#include "core/parse/extended/lexicon.h"
#include "core/parse/extended/numerals.h"
#include "core/text/unicode.h"

namespace fenmark::extended {
namespace {

// Fewest lines that make the scheme; at most one line in kMinLinesEach lines of text (blank
// lines not counted: a book may or may not put them between its paragraphs; ten paragraphs are
// a short chapter); the first and the last within the book's first and last tenth; no gap wider
// than kMaxGapFactor times the mean.
constexpr std::size_t kMinCount = 8;
constexpr std::size_t kMinLinesEach = 10;
constexpr std::size_t kMaxGapFactor = 4;

bool IsPunctuation(char16_t ch) {
  if (ch < 0x80)
    return !((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') ||
             (ch >= u'a' && ch <= u'z') || ch == u' ');
  return (ch >= 0x2000 && ch <= 0x206F) || (ch >= 0x3001 && ch <= 0x303F) ||
         (ch >= 0xFF00 && ch <= 0xFF0F) || (ch >= 0xFF1A && ch <= 0xFF20) || ch == u'·';
}

// A line that ends as prose does (in punctuation), or a blank one.
bool EndsAsProse(std::u16string_view text) {
  const std::u16string_view trimmed = TrimView(text);
  return trimmed.empty() || IsPunctuation(trimmed.back());
}

// Where a part number in brackets at the title's end begins (重逢（一）, 归来(2), 离别（下）), or
// the title's size when it has none: a title split over chapters numbers its parts so, and the
// brackets are the number's, not the title's punctuation.
std::size_t PartNumberStart(std::u16string_view title) {
  const std::size_t close = lexicon::kCloseBrackets.find(title.back());
  if (close == std::u16string_view::npos || title.size() < 3) return title.size();
  const std::size_t open = title.find_last_of(lexicon::kOpenBrackets[close]);
  if (open == std::u16string_view::npos || open + 2 > title.size() - 1) return title.size();
  const std::u16string_view inside = title.substr(open + 1, title.size() - open - 2);
  const bool half = inside.size() == 1 && lexicon::Contains(lexicon::kHalves, inside[0]);
  for (const char16_t ch : inside) {
    if (!half && !IsNumeral(ch)) return title.size();
  }
  return open;
}

}  // namespace

std::u16string_view StandaloneShape(std::u16string_view text) {
  // The length first: nearly every line is longer.
  if (text.size() > kMaxStandaloneLineUnits) return {};
  std::u16string_view title = TrimView(text);
  // A mark before the title (☆、白云之桥) is the site's decoration, not the title's.
  std::size_t skip = 0;
  while (skip < title.size() && lexicon::Contains(lexicon::kTitleMarks, title[skip])) ++skip;
  if (skip > 0 && skip < title.size() && title[skip] == u'、') ++skip;
  title.remove_prefix(skip);
  if (title.size() < 2 || title.size() > kMaxStandaloneUnits || !CjkBits::IsIdeograph(title[0]))
    return {};
  for (const char16_t ch : title.substr(0, PartNumberStart(title))) {
    if (IsPunctuation(ch)) return {};
  }
  return title;
}

bool MayBeginStandaloneTitle(char16_t first) {
  return CjkBits::IsIdeograph(first) || lexicon::Contains(lexicon::kTitleMarks, first);
}

bool MayEndStandaloneTitle(char16_t last) {
  return IsTrimSpace(last) || !IsPunctuation(last) ||
         lexicon::Contains(lexicon::kCloseBrackets, last);
}

bool IsSetOff(const Line& line, SetOff setOff) {
  if (setOff == SetOff::kAmongProse || setOff == SetOff::kApart) {
    if (!EndsAsProse(line.previous) || !EndsAsProse(line.next)) return false;
    return setOff == SetOff::kAmongProse || IsBlankLine(line.previous) || IsBlankLine(line.next);
  }
  const bool before = IsBlankLine(line.previous);
  const bool after = IsBlankLine(line.next);
  return setOff == SetOff::kOneSide ? before || after : before && after;
}

std::u16string_view StandaloneTitle(const Line& line, SetOff setOff) {
  const std::u16string_view title = StandaloneShape(line.text);
  return !title.empty() && IsSetOff(line, setOff) ? title : std::u16string_view();
}

bool StandaloneSpread::MakesScheme() const {
  if (count_ < kMinCount || count_ * kMinLinesEach > lines_) return false;
  const std::size_t tenth = lines_ / 10;
  return first_ <= tenth && lastMark_ >= lines_ - tenth &&
         widestGap_ <= kMaxGapFactor * lines_ / count_;
}

}  // namespace fenmark::extended

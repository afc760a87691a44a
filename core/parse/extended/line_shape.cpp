#include "core/parse/extended/line_shape.h"

#include "core/parse/extended/numerals.h"
#include "core/text/unicode.h"

namespace fenmark::extended {

bool IsClausePunctuation(char16_t ch) { return lexicon::Contains(lexicon::kClauseMarks, ch); }

bool IsSentenceMark(char16_t ch) {
  return IsClausePunctuation(ch) || lexicon::Contains(lexicon::kSentenceEnds, ch);
}

bool HoldsSentence(std::u16string_view text, std::size_t from, std::size_t end) {
  // A title holds a clause or two (为了钱，他忍！) and lists with 、 (三体、哥白尼、宇宙橄榄球);
  // three runs of other marks make it a sentence.
  constexpr int kMaxMarkRuns = 2;
  auto breaks = [](char16_t ch) { return ch != u'、' && IsSentenceMark(ch); };
  int runs = 0;
  for (std::size_t i = from; i < end; ++i) {
    const char16_t ch = text[i];
    if (ch == u'。' || ch == u'；' || ch == u';') return true;
    if (breaks(ch) && (i == from || !breaks(text[i - 1])) && ++runs > kMaxMarkRuns) return true;
  }
  return end > from && (text[end - 1] == u'：' || text[end - 1] == u':');
}

namespace {

// What stands after a break is a paragraph that shares the heading's line when it holds a
// sentence mark or runs longer than a title does, and a site's note when it holds a colon or a
// digit (更新时间：2019-01-01, 字数 3000); else it is the heading's title, set off by a wide
// space (第六章　　重逢, 第二回　　賈夫人仙逝揚州城　冷子興演說榮國府). Thirty units: a 回 title's
// couplet of two eight-character lines with its spaces takes 18, and a paragraph seldom runs that
// short without a mark.
constexpr std::size_t kMaxTitleAfterBreak = 30;

bool IsTitleAfterBreak(std::u16string_view rest) {
  rest = TrimView(rest);
  if (rest.size() > kMaxTitleAfterBreak) return false;
  for (const char16_t ch : rest) {
    if (IsSentenceMark(ch) || ch == u'\t' || ch == u'：' || ch == u':' || IsArabicDigit(ch))
      return false;
  }
  return true;
}

}  // namespace

std::size_t HeadingTextEnd(std::u16string_view text, std::size_t from, bool sharedLine) {
  if (!sharedLine) return TrimmedLineEnd(text, from);
  std::size_t end = text.size();
  for (std::size_t i = from; i < text.size(); ++i) {
    const char16_t ch = text[i];
    if (ch == u'\t' || (ch == u'\u3000' && i + 1 < text.size() && text[i + 1] == u'\u3000') ||
        (ch == u' ' && i + 2 < text.size() && text[i + 1] == u' ' && text[i + 2] == u' ')) {
      if (i > from && IsTitleAfterBreak(text.substr(i))) break;
      end = i;
      break;
    }
  }
  while (end > from && IsTrimSpace(text[end - 1])) --end;
  return end;
}

namespace {

bool IsOpeningBracket(char16_t ch) { return lexicon::Contains(lexicon::kOpenBrackets, ch); }

// An opening poem: 诗曰：, 词曰：, 诗云：.
bool OpensPoem(std::u16string_view text, std::size_t i) {
  return i + 2 < text.size() &&
         (text[i] == u'诗' || text[i] == u'词' || text[i] == u'詩' || text[i] == u'詞') &&
         (text[i + 1] == u'曰' || text[i + 1] == u'云') &&
         (text[i + 2] == u'：' || text[i + 2] == u':');
}

std::size_t TrimBack(std::u16string_view text, std::size_t from, std::size_t end) {
  while (end > from && (IsIndentSpace(text[end - 1]) || IsClausePunctuation(text[end - 1]))) --end;
  return end;
}

}  // namespace

std::size_t CutBeforePoem(std::u16string_view text, std::size_t from, std::size_t title,
                          std::size_t end) {
  // Found by its colon, which few titles hold.
  for (std::size_t colon = title + 3; colon < end; ++colon) {
    if ((text[colon] != u'：' && text[colon] != u':') || !OpensPoem(text, colon - 2)) continue;
    const std::size_t cut = TrimBack(text, from, colon - 2);
    return cut > title ? cut : end;
  }
  return end;
}

std::size_t CutLongHeading(std::u16string_view text, std::size_t from, std::size_t title,
                           std::size_t end) {
  for (std::size_t i = title + 1; i < end; ++i) {
    if (OpensPoem(text, i) || IsOpeningBracket(text[i])) {
      const std::size_t cut = TrimBack(text, from, i);
      if (cut > title && cut - from <= kMaxHeadingUnits) return cut;
      break;
    }
  }
  const std::size_t limit = from + kMaxHeadingUnits;
  std::size_t lastBreak = 0;
  for (std::size_t i = title; i < limit && i < end; ++i) {
    const char16_t ch = text[i];
    if (ch == u'。' || ch == u'！' || ch == u'？') return i + 1;
    if (IsIndentSpace(ch) || IsClausePunctuation(ch)) lastBreak = i;
  }
  return lastBreak >= title && lastBreak > 0 ? TrimBack(text, from, lastBreak) : limit;
}

std::size_t TrimmedLineEnd(std::u16string_view text, std::size_t from) {
  std::size_t end = text.size();
  while (end > from && IsTrimSpace(text[end - 1])) --end;
  return end;
}

}  // namespace fenmark::extended

#include "core/parse/extended/prologue.h"

#include "core/parse/extended/lexicon.h"
#include "core/parse/extended/line_gate.h"
#include "core/parse/extended/line_shape.h"
#include "core/parse/extended/numerals.h"
#include "core/parse/extended/prose_guards.h"

namespace fenmark::extended {
namespace {

// Longest prologue heading taken, title included.
constexpr std::size_t kMaxPrologueUnits = 30;

}  // namespace

bool CanStartPrologue(char16_t ch) { return CjkBits::IsIdeograph(ch) && kPrologueStarts.Has(ch); }

Candidate ParseTrailingPrologue(std::u16string_view text, std::size_t from) {
  const std::size_t end = TrimmedLineEnd(text, from);
  // A title of one character at least, a mark or a space, and the word.
  if (end - from > kMaxPrologueUnits || end - from < 3) return {};
  const std::size_t close = lexicon::kCloseBrackets.find(text[end - 1]);
  const std::size_t wordEnd = close != std::u16string_view::npos ? end - 1 : end;
  for (std::u16string_view word : lexicon::kPrologueWords) {
    if (wordEnd - from <= word.size() || text.substr(wordEnd - word.size(), word.size()) != word)
      continue;
    const std::size_t wordStart = wordEnd - word.size();
    const char16_t before = text[wordStart - 1];
    const bool apart = close != std::u16string_view::npos ? before == lexicon::kOpenBrackets[close]
                                                          : IsIndentSpace(before);
    if (!apart) continue;
    // A sentence or a speech before the word: 他说：这是（代序）.
    for (std::size_t k = from; k < wordStart; ++k) {
      if (IsSentenceMark(text[k]) || text[k] == u'：' || text[k] == u':') return {};
    }
    return MakeCandidate(Form::kPrologue, from, end);
  }
  return {};
}

Candidate ParsePrologue(std::u16string_view text, std::size_t from, bool sharedLine) {
  const std::u16string_view rest = text.substr(from);
  for (std::u16string_view word : lexicon::kPrologueWords) {
    if (word[0] != rest[0] || rest.substr(0, word.size()) != word) continue;
    const std::size_t end = HeadingTextEnd(text, from, sharedLine);
    if (end - from > kMaxPrologueUnits) return {};
    std::size_t i = from + word.size();
    // 番外 may carry its number straight after it (番外1, 番外三, 台版番外二, 番外篇), and its
    // title straight after the number (番外五烟火人间).
    bool numbered = false;
    if (word.size() >= 2 && word.substr(word.size() - 2) == u"番外") {
      const std::size_t after = i;
      while (i < end && IsNumeral(text[i])) ++i;
      numbered = i > after;
      if (i < end && text[i] == u'篇') ++i;
    }
    // 番外之深夜 joins its title with 之; 序幕拉开, 前言不搭后语 are prose.
    if (i < end && !numbered && !IsTitleSeparator(text[i]) && text[i] != u'之') return {};
    for (std::size_t k = i; k < end; ++k) {
      if (IsSentenceMark(text[k])) return {};
    }
    return MakeCandidate(Form::kPrologue, from, end);
  }
  return {};
}

}  // namespace fenmark::extended

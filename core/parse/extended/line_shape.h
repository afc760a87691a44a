// Where a heading's text starts and ends on its line.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/parse/extended/lexicon.h"

namespace fenmark::extended {

// Indentation: U+3000, TAB, U+0020, U+00A0.
inline bool IsIndentSpace(char16_t ch) {
  return ch == u' ' || ch == u'\u3000' || ch == u'\t' || ch == u'\u00A0';
}
static_assert(lexicon::kIndentSpaces == u" \u3000\t\u00A0", "IsIndentSpace tests the same marks");

inline bool IsIndented(std::u16string_view text) { return !text.empty() && IsIndentSpace(text[0]); }

inline std::size_t SkipIndent(std::u16string_view text, std::size_t from = 0) {
  while (from < text.size() && IsIndentSpace(text[from])) ++from;
  return from;
}

// Marks that end or join clauses of a sentence; a title that holds one reads as prose.
bool IsClausePunctuation(char16_t ch);
// The clause marks and the marks that end a sentence: 。！？!?
bool IsSentenceMark(char16_t ch);

// Whether a title [from, end) reads as a sentence: titles may hold commas and question marks
// (为了钱，他忍！); a full stop, a third run of marks or a closing colon makes the line a sentence
// or the lead of a list.
bool HoldsSentence(std::u16string_view text, std::size_t from, std::size_t end);

// The end of a heading text that starts at from: where the first paragraph begins on the same line
// (a run of two or more U+3000, a TAB, or three spaces), else the line's end; trailing white space
// is left out. Without sharedLine the heading runs to the line's end.
std::size_t HeadingTextEnd(std::u16string_view text, std::size_t from, bool sharedLine = true);

// The line's end without its trailing white space, at least from.
std::size_t TrimmedLineEnd(std::u16string_view text, std::size_t from);

// Where a title that runs on into its opening poem (…哭官哥诗曰：枫叶初丹…) ends, whatever the
// line's length: before 诗曰：, 词曰：, 诗云：; end when it holds none.
std::size_t CutBeforePoem(std::u16string_view text, std::size_t from, std::size_t title,
                          std::size_t end);

// A heading text [from, end) longer than kMaxHeadingUnits, whose title starts at title, cut
// where a reader would cut it: before an opening poem (诗曰：, 词曰：), before a bracketed note
// ([本章字数：…]), after the first sentence, else at the last space or clause mark within the
// limit, else at the limit.
std::size_t CutLongHeading(std::u16string_view text, std::size_t from, std::size_t title,
                           std::size_t end);

// Longest heading text taken.
inline constexpr std::size_t kMaxHeadingUnits = 60;

}  // namespace fenmark::extended

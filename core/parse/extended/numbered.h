// Headings without 第: 1.标题, 一、标题, 一 标题, 【12】, Chapter 12, part3, 卷一, 星野变 三.
// Each shape is only a candidate; the book's scheme decides whether it counts.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/parse/extended/candidate.h"

namespace fenmark::extended {

// text[from] is a numeral or an opening bracket.
Candidate ParseNumbered(std::u16string_view text, std::size_t from, bool sharedLine = true);
// text[from] is C, c, P or p: Chapter 12, Part 2, part3.
Candidate ParseLatin(std::u16string_view text, std::size_t from, bool sharedLine = true);
// text[from] is 卷: 卷一, 卷十二 标题, 卷上.
Candidate ParseJuan(std::u16string_view text, std::size_t from, bool sharedLine = true);
// text[from] is one of lexicon::kHalves: 上卷, 下部 标题, 中篇：标题.
Candidate ParseHalf(std::u16string_view text, std::size_t from, bool sharedLine = true);
// A short line that ends in a numeral after a space: 星野变 三.
Candidate ParseTitleNumeral(std::u16string_view text, std::size_t from);

}  // namespace fenmark::extended

// Prologue and epilogue headings: 序章, 楔子, 引子, 番外三, 尾声, 后记 … alone or with a title.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/parse/extended/candidate.h"

namespace fenmark::extended {

// from is the first unit after the indentation.
Candidate ParsePrologue(std::u16string_view text, std::size_t from, bool sharedLine = true);

// True when ch can start a prologue word, to reject most lines with one lookup.
bool CanStartPrologue(char16_t ch);

// A short title that ends in a prologue word set apart, in brackets or after white space:
// 我与地坛（代序）, 时光之末   后记. from is the first unit after the indentation.
Candidate ParseTrailingPrologue(std::u16string_view text, std::size_t from);

}  // namespace fenmark::extended

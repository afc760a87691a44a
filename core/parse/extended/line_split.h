// Finds line ends in decoded text, for a caller that feeds the rules line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/text/unit_line_ends.h"

namespace fenmark::extended {

// Index of the first LF, CR or U+2029 in text[0, length), or length when there is none. Eight
// units a step: it runs over every unit of a long line.
std::size_t FindLineEnd(const char16_t* text, std::size_t length);

// Calls visit(line) for every line of text, without its line end (LF, CR LF, lone CR, U+2029);
// the text after the last line end is a line when it is not empty.
template <typename Visit>
void ForEachLine(std::u16string_view text, Visit&& visit) {
  std::vector<std::uint32_t> found;
  std::vector<UnitLineEnd> ends;
  FindLineEnds(BestUnitLineEndPass(), text.data(), text.size(), &found, &ends);
  std::size_t start = 0;
  for (const UnitLineEnd& end : ends) {
    visit(text.substr(start, end.at - start));
    start = end.next;
  }
  if (start < text.size()) visit(text.substr(start));
}

}  // namespace fenmark::extended

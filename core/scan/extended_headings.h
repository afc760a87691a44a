// Turns the extended rules' matches into headings: the volume, part and chapter each belongs to,
// its text with TAB as a space, and where it stands in the book.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/book_scan.h"
#include "core/parse/extended/heading_types.h"

namespace fenmark {

class ExtendedHeadings {
 public:
  explicit ExtendedHeadings(HeadingSink& sink) : sink_(sink) {}

  // The match on a line whose text is lineText; offset is the byte of its first unit, lineEnd the
  // byte of its line end (or of the book's end). False when the sink stops the scan.
  bool Take(std::u16string_view lineText, const extended::Match& match, std::uint64_t offset,
            std::uint64_t lineEnd, std::uint64_t lineNumber);

 private:
  HeadingSink& sink_;
  std::u16string text_;
  std::u16string volume_;
  std::u16string part_;
  std::u16string chapter_;
};

}  // namespace fenmark

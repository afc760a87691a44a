// One heading as the core reports it to a front end.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/parse/heading_state.h"

namespace fenmark {

struct Heading {
  std::u16string_view text;    // the heading's own text, trimmed, TAB as space
  std::u16string_view volume;  // the volume it belongs to, "" when none (and for a volume)
  std::u16string_view part;    // the part it belongs to, "" when none (and for a volume or part)
  std::u16string_view chapter;  // a section's chapter, "" when none (and for any other level)
  std::u16string_view title;   // the composed title of the legacy list, spaces included
  HeadingLevel level = HeadingLevel::kChapter;
  std::uint64_t offset = 0;  // byte of its first character in the book
  std::uint64_t length = 0;  // bytes from offset to its line end, the line end excluded
  std::uint64_t line = 0;    // 1-based
  // Where the bytes decoded with it end: the legacy list's offsets count back from here.
  std::uint64_t blockEnd = 0;
};

}  // namespace fenmark

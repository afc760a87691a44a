// What the extended heading rules see of a line and what they give back for a heading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fenmark::extended {

enum class Level { kVolume, kPart, kChapter, kSection };

// One line without its line end (LF, CR LF, lone CR, U+2029); the caller may cut it to its first
// kMaxLineUnits units. previous/next are the neighbouring lines (empty at the book's edges).
struct Line {
  std::u16string_view text;
  std::u16string_view previous;
  std::u16string_view next;
};

// The heading's text is text.substr(begin, end - begin): after any indentation, trimmed, and cut
// where the first paragraph starts when both share the line.
// pending, when not 0, names a run of lines past the sample whose shape is not yet the book's
// scheme: the heading holds only if Rules::VerdictOf(pending) comes to be kTaken.
struct Match {
  std::size_t begin;
  std::size_t end;
  Level level;
  std::uint32_t pending = 0;
};

// No heading is longer; a line cut to this length still shows whether it starts with one.
inline constexpr std::size_t kMaxLineUnits = 4096;
// The scheme is decided from the lines that start within the book's first 512 KB.
inline constexpr std::size_t kSchemeSampleBytes = 512 * 1024;

}  // namespace fenmark::extended

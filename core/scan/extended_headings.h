// Turns the extended rules' matches into headings: the volume, part and chapter each belongs to,
// its text with TAB as a space, and where it stands in the book. Matches pending on the rules'
// verdict wait, with those after them, so that the headings come in book order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/book_scan.h"
#include "core/parse/extended/heading_types.h"
#include "core/parse/extended/rules.h"

namespace fenmark {

class ExtendedHeadings {
 public:
  ExtendedHeadings(HeadingSink& sink, extended::Rules& rules) : sink_(sink), rules_(rules) {}

  // The match on a line whose text is lineText; offset is the byte of its first unit, lineEnd the
  // byte of its line end (or of the book's end). False when the sink stops the scan.
  bool Take(std::u16string_view lineText, const extended::Match& match, std::uint64_t offset,
            std::uint64_t lineEnd, std::uint64_t lineNumber);
  // After the book's last line: hands on what still waits. False when the sink stops the scan.
  bool Finish();

 private:
  struct Found {
    std::u16string text;
    extended::Level level = extended::Level::kChapter;
    std::uint64_t offset = 0;
    std::uint64_t lineEnd = 0;
    std::uint64_t line = 0;
  };
  bool Emit(std::u16string_view text, extended::Level level, std::uint64_t offset,
            std::uint64_t lineEnd, std::uint64_t line);
  bool Emit(const Found& f) { return Emit(f.text, f.level, f.offset, f.lineEnd, f.line); }

  HeadingSink& sink_;
  extended::Rules& rules_;
  extended::HeldHeadings<Found> held_;
  std::u16string text_;  // a heading handed on at once
  std::u16string volume_;
  std::u16string part_;
  std::u16string chapter_;
};

}  // namespace fenmark

// A contents list at the front of a book: the chapter headings listed line after line before the
// text begins. Its lines are not headings; the chapters are where the text is. Decided in the
// first pass from the candidate lines alone: their line numbers and the list's first entry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fenmark::extended {

class FrontContents {
 public:
  // Pass 1: a line with a heading's shape, line numbers rising.
  void Add(std::size_t line, std::u16string_view heading);
  // Pass 2: whether line lies in the book's front contents list.
  bool Holds(std::size_t line) const { return confirmed_ && line >= start_ && line <= end_; }

 private:
  enum class Phase { kRuns, kListSeen, kDone };
  void Confirm(std::size_t end);

  Phase phase_ = Phase::kRuns;
  bool confirmed_ = false;
  std::size_t runs_ = 0;  // runs of headings seen, each followed by text
  std::size_t runStart_ = 0;
  std::size_t runLength_ = 0;
  std::size_t last_ = 0;
  std::u16string first_;  // the run's first entry, met again where the text begins
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace fenmark::extended

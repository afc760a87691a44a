// The lines of a book that may be headings under whatever scheme its rules decide, kept from the
// one pass that observes the whole book: once the scheme is decided, the headings come from them
// rather than from a second read of the book.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/decode/byte_map.h"
#include "core/parse/extended/rules.h"
#include "core/scan/book_lines.h"
#include "core/scan/extended_headings.h"

namespace fenmark {

class CandidateRecord final : public LineSink {
 public:
  // Every line is observed by rules; the candidates are kept until they, their neighbours and
  // their places take more than budgetBytes bytes, then none is.
  CandidateRecord(extended::Rules& rules, const BlockCodec& codec, std::size_t budgetBytes);

  bool OnLine(const BookLines& book, const BookLine& previous, const BookLine& line,
              const BookLine& next) override;

  // False when the candidates outgrew the budget and the book must be read again.
  bool complete() const { return !overflowed_; }

  // Hands the kept lines to the decided rules in order, the lines between them skipped, and
  // their headings on. False when the sink stops the scan.
  bool Replay(extended::Rules& rules, ExtendedHeadings& headings) const;

 private:
  struct Span {  // within the budget, so 32 bits
    std::uint32_t at = 0;
    std::uint32_t size = 0;
  };
  struct Kept {
    std::uint64_t number = 0;
    std::uint64_t start = 0;  // the bytes of its first unit and of its line end
    std::uint64_t end = 0;
    Span text;            // in lines_
    Span previous, next;  // in neighbours_
  };
  Span Neighbour(std::u16string_view text);
  std::size_t BytesUsed() const;

  extended::Rules& rules_;
  std::size_t budget_;
  bool overflowed_ = false;
  std::vector<Kept> kept_;
  // The kept lines' texts end to end, their bytes counted through map_; their neighbours' texts.
  std::u16string lines_;
  ByteMap map_;
  std::u16string neighbours_;
};

// The record's budget. A book of bare titles keeps its titles and the lines beside them, a sixth
// of its text or less (80 thousand units of a 490-thousand-unit book, 871 lines); 8 MiB keeps that
// for books fifty times its length and bounds the memory (with the containers' spare capacity,
// twice that at most) whatever the book; a book past it is read again rather than held.
inline constexpr std::size_t kCandidateBudgetBytes = 8 * 1024 * 1024;
static_assert(kCandidateBudgetBytes / sizeof(char16_t) <= UINT32_MAX, "spans are 32 bits");

}  // namespace fenmark

// The extended rules' pass over every line of a book, on its raw bytes: lines are found by the
// bytes of their line ends, and a line is decoded, with the lines around it, only when the
// rules' gate (extended::MayStartHeading) lets its first character and its length through. The
// lines, their texts, numbers and byte positions are the ones the decoding scan gives them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/book_scan.h"
#include "core/bytes/raw_encoding.h"
#include "core/parse/extended/rules.h"
#include "core/read/byte_source.h"
#include "core/scan/extended_headings.h"

namespace fenmark {

// Whether the book's last bytes end a character: the raw pass needs it, a book cut inside its
// last character is left to the decoding scan. False also when they cannot be read.
bool EndsOnCharacter(ByteSource& book, const BookLayout& layout, const RawEncoding& encoding);

// The lines of the sample that the first pass took for candidates (the gate at its widest, a bare
// title's shape, a line longer than the decoding scan keeps): the second pass need not ask its
// own, narrower gate of the others there. end: every line that starts before it is in starts or
// no candidate (the sample's last line, which its end may cut, is past it).
struct SampleCandidates {
  // A sample with more candidates than this is nearly all candidates and would gain nothing; the
  // record is given up (end at the text's start) and its memory stays bounded (256 KiB).
  static constexpr std::size_t kMaxStarts = 32 * 1024;
  std::vector<std::uint64_t> starts;  // their first bytes, in order
  std::uint64_t end = 0;
};

// The first pass over every line of the book (a PrefixSource for the sample), before rules
// decides; candidates, when given, records its candidates. The book ends on a character.
ScanStatus ObserveLinesInBytes(ByteSource& book, const BookLayout& layout,
                               const RawEncoding& encoding, extended::Rules& rules,
                               SampleCandidates* candidates);

// rules has decided its scheme and does not need every line; sample, when given, the first
// pass's candidates. The book ends on a character.
ScanStatus JudgeLinesInBytes(ByteSource& book, const BookLayout& layout,
                             const RawEncoding& encoding, extended::Rules& rules,
                             ExtendedHeadings& headings, HeadingSink& pacing,
                             const SampleCandidates* sample);

}  // namespace fenmark

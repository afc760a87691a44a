// The heading scans' questions answered on a book's raw bytes, for stretches that then need not
// be decoded. Each answer is the decoded text's answer, or errs only towards decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/bytes/raw_encoding.h"

namespace fenmark {

// The 第 of the block bytes[0, size) that a lead-in may let begin a legacy heading, in order, into
// at (cleared first); false when the block must be decoded whole: a 第 near its end, where the
// block's end may cut a heading that the next block then reads again.
bool FindLegacyCandidates(const RawEncoding& encoding, const unsigned char* bytes, std::size_t size,
                          std::vector<std::size_t>& at);

// Line ends in bytes[0, size), counted as in decoded text (CR LF is one); afterCr tells whether
// the byte before them was a CR, and is left telling it of the last byte.
std::uint64_t CountRawLineEnds(const RawEncoding& encoding, const unsigned char* bytes,
                               std::size_t size, bool& afterCr);

// The first line end in bytes[0, size), or size.
inline std::size_t FindRawLineEnd(const RawEncoding& encoding, const unsigned char* bytes,
                                  std::size_t size) {
  return FindNeedle(bytes, size, encoding.lineEnds());
}

}  // namespace fenmark

// The heading scans' questions answered on a book's raw bytes, for stretches that then need not
// be decoded. Each answer is the decoded text's answer, or errs only towards decoding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bytes/raw_encoding.h"

namespace fenmark {

// False only when the legacy rule finds no heading in the block bytes[0, size) and holds none
// of it back: no 第 that a lead-in allows, none near the block's end.
bool MayHoldLegacyHeading(const RawEncoding& encoding, const unsigned char* bytes,
                          std::size_t size);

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

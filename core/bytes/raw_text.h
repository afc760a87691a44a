// The heading scans' questions answered on a book's raw bytes, for stretches that then need not
// be decoded. Each answer is the decoded text's answer, or errs only towards decoding.
#pragma once

#include <cstddef>

#include "core/bytes/raw_encoding.h"

namespace fenmark {

// The first line end in bytes[0, size), or size.
inline std::size_t FindRawLineEnd(const RawEncoding& encoding, const unsigned char* bytes,
                                  std::size_t size) {
  return FindNeedle(bytes, size, encoding.lineEnds());
}

}  // namespace fenmark

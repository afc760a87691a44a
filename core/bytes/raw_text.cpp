#include "core/bytes/raw_text.h"

namespace fenmark {
namespace {

// The legacy scanner holds back a 第 with up to eight numerals at a block's very end.
constexpr std::size_t kHeldBackUnits = 10;

}  // namespace

bool MayHoldLegacyHeading(const RawEncoding& encoding, const unsigned char* bytes,
                          std::size_t size) {
  const ByteNeedles& markers = encoding.markers();
  const std::size_t nearEnd = kHeldBackUnits * encoding.maxUnitBytes();
  for (std::size_t at = FindNeedle(bytes, size, markers); at < size;
       at += 1 + FindNeedle(bytes + at + 1, size - at - 1, markers)) {
    if (size - at <= nearEnd || encoding.MayFollowLeadIn(bytes, at)) return true;
  }
  return false;
}

std::uint64_t CountRawLineEnds(const RawEncoding& encoding, const unsigned char* bytes,
                               std::size_t size, bool& afterCr) {
  std::uint64_t ends = 0;
  bool previousCr = afterCr;
  std::size_t from = 0;
  for (std::size_t at = FindRawLineEnd(encoding, bytes, size); at < size;
       at = from + FindRawLineEnd(encoding, bytes + from, size - from)) {
    const bool crBefore = at == 0 ? previousCr : bytes[at - 1] == '\r';
    if (bytes[at] != '\n' || !crBefore) ++ends;
    from = at + 1;
  }
  if (size > 0) afterCr = bytes[size - 1] == '\r';
  return ends;
}

}  // namespace fenmark

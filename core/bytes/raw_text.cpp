#include "core/bytes/raw_text.h"

#include <cstring>

namespace fenmark {
namespace {

// The legacy scanner holds back a 第 with up to eight numerals at a block's very end, and a
// heading on the block's last line within its last 64 units, with two units of lead-in.
constexpr std::size_t kHeldBackUnits = 10;
constexpr std::size_t kHeldBackLineUnits = 64 + 2;

}  // namespace

bool FindLegacyCandidates(const RawEncoding& encoding, const unsigned char* bytes, std::size_t size,
                          std::vector<std::size_t>& at) {
  at.clear();
  const ByteNeedles& markers = encoding.markers();
  const std::size_t nearEnd = kHeldBackUnits * encoding.maxUnitBytes();
  const std::size_t lineNearEnd = kHeldBackLineUnits * encoding.maxUnitBytes();
  for (std::size_t m = FindNeedle(bytes, size, markers); m < size;
       m += 1 + FindNeedle(bytes + m + 1, size - m - 1, markers)) {
    if (size - m <= nearEnd) return false;
    if (!encoding.MayFollowLeadIn(bytes, m)) continue;
    if (size - m <= lineNearEnd) return false;
    at.push_back(m);
  }
  return true;
}

std::uint64_t CountRawLineEnds(const RawEncoding& encoding, const unsigned char* bytes,
                               std::size_t size, bool& afterCr) {
  if (size == 0) return 0;
  // Every LF, CR and paragraph separator, less the LFs of CR LF pairs (one cut by the start of
  // bytes included).
  std::uint64_t ends = CountByte(bytes, size, '\n');
  if (afterCr && bytes[0] == '\n') --ends;
  if (const std::size_t crs = CountByte(bytes, size, '\r'); crs > 0) {
    ends += crs;
    const unsigned char* end = bytes + size;
    for (const auto* cr = static_cast<const unsigned char*>(std::memchr(bytes, '\r', size));
         cr != nullptr;
         cr = static_cast<const unsigned char*>(std::memchr(cr + 1, '\r', end - cr - 1))) {
      if (cr + 1 < end && cr[1] == '\n') --ends;
    }
  }
  const ByteNeedles& separators = encoding.paragraphSeparators();
  if (separators.count > 0) {
    for (std::size_t at = FindNeedle(bytes, size, separators); at < size;
         at += 1 + FindNeedle(bytes + at + 1, size - at - 1, separators)) {
      ++ends;
    }
  }
  afterCr = bytes[size - 1] == '\r';
  return ends;
}

}  // namespace fenmark

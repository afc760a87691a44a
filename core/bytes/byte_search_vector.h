// What the vector implementations of the byte searches share: the bit tricks on their masks,
// the tally of a step, and the dispatch on the needles that lets their loops unroll. Only for
// core/bytes/byte_search*.cpp.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/bytes/bits.h"
#include "core/bytes/byte_search.h"
#include "core/sse2.h"

#if FENMARK_SSE2
namespace fenmark::vector_search {

// Tallies a step of bits bytes, given as bit masks of its LFs, its CRs and the positions where
// a needle begins: up to the first such position, which goes to *first, or whole when there is
// none (false).
inline bool TallyStep(std::uint64_t hits, std::uint64_t lfs, std::uint64_t crs, unsigned bits,
                      LineEndTally& tally, unsigned* first) {
  const std::uint64_t ends = crs | (lfs & ~(crs << 1 | std::uint64_t{tally.afterCr}));
  if (hits == 0) {
    tally.lines += CountBits(ends);
    tally.afterCr = (crs >> (bits - 1) & 1) != 0;
    return false;
  }
  const unsigned bit = LowestBit(hits);
  tally.lines += CountBits(ends & ((std::uint64_t{1} << bit) - 1));
  if (bit > 0) tally.afterCr = (crs >> (bit - 1) & 1) != 0;
  *first = bit;
  return true;
}

// hits, positions from at where a needle's compared bytes match, less those before the first
// where a whole needle begins: only that one counts. exact when the compared bytes are all of
// every needle.
inline std::uint64_t TrueHits(std::uint64_t hits, const unsigned char* bytes, std::size_t size,
                              const ByteNeedles& needles, bool exact, std::size_t at) {
  while (!exact && hits != 0 && !needles.StartsAt(bytes, size, at + LowestBit(hits))) {
    hits &= hits - 1;
  }
  return hits;
}

// Runs run with the number of needles as a constant, so that the loops over them unroll.
template <typename Run>
std::size_t ByCount(const ByteNeedles& needles, Run run) {
  switch (needles.count) {
    case 1:
      return run(std::integral_constant<std::size_t, 1>());
    case 2:
      return run(std::integral_constant<std::size_t, 2>());
    case 3:
      return run(std::integral_constant<std::size_t, 3>());
    default:
      return run(std::integral_constant<std::size_t, ByteNeedles::kMaxNeedles>());
  }
}

// Runs run with the number of needles and the shortest one's last byte as constants.
template <typename Run>
std::size_t ByEdges(const ByteNeedles& needles, Run run) {
  std::size_t shortest = ByteNeedles::kMaxNeedleBytes;
  for (std::size_t n = 0; n < needles.count; ++n) {
    shortest = std::min(shortest, needles.needles[n].size);
  }
  return ByCount(needles, [&](auto count) {
    switch (shortest) {
      case 1:
        return run(count, std::integral_constant<std::size_t, 0>());
      case 2:
        return run(count, std::integral_constant<std::size_t, 1>());
      default:
        return run(count, std::integral_constant<std::size_t, 2>());
    }
  });
}

// Whether a needle's first byte and its byte last are all of it, for every needle.
inline bool EdgesAreAll(const ByteNeedles& needles, std::size_t last) {
  for (std::size_t n = 0; n < needles.count; ++n) {
    if (needles.needles[n].size != last + 1 || last >= 2) return false;
  }
  return true;
}

// A needle search by Few::Run<kCount>, which steps through vectors, where it pays: memchr finds
// one byte.
template <typename Few>
std::size_t FindNeedleWith(const unsigned char* bytes, std::size_t size,
                           const ByteNeedles& needles) {
  if (needles.count == 0 || (needles.count == 1 && needles.needles[0].size == 1)) {
    return FindNeedlePlain(bytes, size, needles);
  }
  return ByCount(needles, [&](auto count) {
    return Few::template Run<decltype(count)::value>(bytes, size, needles);
  });
}

// A tallying search by Edges::Run<kCount, kLast>, which steps through vectors.
template <typename Edges>
std::size_t FindTallyingWith(const unsigned char* bytes, std::size_t size,
                             const ByteNeedles& needles, LineEndTally& tally) {
  if (needles.count == 0) return FindTallyingPlain(bytes, size, needles, tally);
  return ByEdges(needles, [&](auto count, auto last) {
    return Edges::template Run<decltype(count)::value, decltype(last)::value>(bytes, size, needles,
                                                                              tally);
  });
}

std::size_t FindNeedleSse2(const unsigned char* bytes, std::size_t size,
                           const ByteNeedles& needles);
std::size_t FindTallyingSse2(const unsigned char* bytes, std::size_t size,
                             const ByteNeedles& needles, LineEndTally& tally);
#if FENMARK_AVX2
std::size_t FindNeedleAvx2(const unsigned char* bytes, std::size_t size,
                           const ByteNeedles& needles);
std::size_t FindTallyingAvx2(const unsigned char* bytes, std::size_t size,
                             const ByteNeedles& needles, LineEndTally& tally);
#endif

}  // namespace fenmark::vector_search
#endif

/*
 * Looks for the first of a few short byte strings one position at a time, optionally counting the
 * line ends before it, and chooses at run time which implementation callers get. The vector
 * searches hand the plain functions the tail too short for a full step. AvailableByteSearches
 * builds the list from which BestByteSearch takes the last entry.
 */
#include "core/bytes/byte_search.h"

#include <cstring>

#include "core/bytes/byte_search_vector.h"

namespace fenmark {

bool ByteNeedles::Add(const unsigned char* bytes, std::size_t size) {
  if (count == kMaxNeedles || size == 0 || size > kMaxNeedleBytes) return false;
  Needle& needle = needles[count++];
  for (std::size_t i = 0; i < size; ++i) needle.bytes[i] = bytes[i];
  needle.size = size;
  return true;
}

std::size_t FindNeedlePlain(const unsigned char* bytes, std::size_t size,
                            const ByteNeedles& needles) {
  // memchr needs a valid pointer even for a length of 0, so an empty range never reaches it.
  if (needles.count == 1 && needles.needles[0].size == 1) {
    const void* found = size > 0 ? std::memchr(bytes, needles.needles[0].bytes[0], size) : nullptr;
    return found != nullptr
               ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes)
               : size;
  }
  for (std::size_t at = 0; at < size; ++at) {
    if (needles.StartsAt(bytes, size, at)) return at;
  }
  return size;
}

std::size_t FindTallyingPlain(const unsigned char* bytes, std::size_t size,
                              const ByteNeedles& needles, LineEndTally& tally) {
  const std::size_t found = FindNeedlePlain(bytes, size, needles);
  for (std::size_t at = 0; at < found; ++at) {
    const unsigned char byte = bytes[at];
    // In "a\r\nb" the CR counts and the LF after it does not: one line. As afterCr outlives the
    // call, a pair split between two calls also counts once.
    if (byte == '\r' || (byte == '\n' && !tally.afterCr)) ++tally.lines;
    tally.afterCr = byte == '\r';
  }
  return found;
}

namespace {

#if FENMARK_SSE2
using vector_search::FindNeedleSse2;
using vector_search::FindTallyingSse2;
#endif
#if FENMARK_AVX2
using vector_search::FindNeedleAvx2;
using vector_search::FindTallyingAvx2;
#endif

const ByteSearch kPlain{"plain", FindNeedlePlain, FindTallyingPlain};
#if FENMARK_SSE2
const ByteSearch kSse2{"sse2", FindNeedleSse2, FindTallyingSse2};
#endif
#if FENMARK_AVX2
const ByteSearch kAvx2{"avx2", FindNeedleAvx2, FindTallyingAvx2};
#endif

}  // namespace

// Keeps a copy, since the list is destroyed once best is initialised, on the first call.
const ByteSearch& BestByteSearch() {
  // The list's order is the order of preference.
  static const ByteSearch best = AvailableByteSearches().back();
  return best;
}

std::vector<ByteSearch> AvailableByteSearches() {
  std::vector<ByteSearch> all{kPlain};
#if FENMARK_SSE2
  all.push_back(kSse2);
#endif
#if FENMARK_AVX2
  if (HasAvx2()) all.push_back(kAvx2);
#endif
  return all;
}

}  // namespace fenmark

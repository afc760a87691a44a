#include "core/bytes/byte_search.h"

#include <cstring>

#include "core/sse2.h"

#if FENMARK_SSE2 && defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace fenmark {

bool ByteNeedles::Add(const unsigned char* bytes, std::size_t size) {
  if (count == kMaxNeedles || size == 0 || size > kMaxNeedleBytes) return false;
  Needle& needle = needles[count++];
  for (std::size_t i = 0; i < size; ++i) needle.bytes[i] = bytes[i];
  needle.size = size;
  return true;
}

std::size_t ByteNeedles::MatchAt(const unsigned char* bytes, std::size_t size,
                                 std::size_t at) const {
  for (std::size_t n = 0; n < count; ++n) {
    const Needle& needle = needles[n];
    if (size - at < needle.size) continue;
    std::size_t i = 0;
    while (i < needle.size && bytes[at + i] == needle.bytes[i]) ++i;
    if (i == needle.size) return needle.size;
  }
  return 0;
}

std::size_t FindNeedlePlain(const unsigned char* bytes, std::size_t size,
                            const ByteNeedles& needles) {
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

namespace {

#if FENMARK_SSE2
unsigned LowestBit(unsigned mask) {
#if defined(_MSC_VER) && !defined(__clang__)
  unsigned long bit;
  _BitScanForward(&bit, mask);
  return bit;
#else
  return static_cast<unsigned>(__builtin_ctz(mask));
#endif
}

// Each needle's bytes compared at their offsets and combined: one mask tells every position of
// a step where a needle begins. Thirty-two positions a step, which rarely hold one.
std::size_t FindNeedleSse2(const unsigned char* bytes, std::size_t size,
                           const ByteNeedles& needles) {
  if (needles.count == 1 && needles.needles[0].size == 1) {
    return FindNeedlePlain(bytes, size, needles);  // memchr
  }
  constexpr std::size_t kReach = 32 + ByteNeedles::kMaxNeedleBytes - 1;
  __m128i wanted[ByteNeedles::kMaxNeedles][ByteNeedles::kMaxNeedleBytes];
  for (std::size_t n = 0; n < needles.count; ++n) {
    for (std::size_t i = 0; i < needles.needles[n].size; ++i) {
      wanted[n][i] = _mm_set1_epi8(static_cast<char>(needles.needles[n].bytes[i]));
    }
  }
  auto hits = [&](const unsigned char* at) {
    __m128i loaded[ByteNeedles::kMaxNeedleBytes];
    for (std::size_t i = 0; i < ByteNeedles::kMaxNeedleBytes; ++i) {
      loaded[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
    }
    __m128i any = _mm_setzero_si128();
    for (std::size_t n = 0; n < needles.count; ++n) {
      __m128i all = _mm_cmpeq_epi8(loaded[0], wanted[n][0]);
      for (std::size_t i = 1; i < needles.needles[n].size; ++i) {
        all = _mm_and_si128(all, _mm_cmpeq_epi8(loaded[i], wanted[n][i]));
      }
      any = _mm_or_si128(any, all);
    }
    return any;
  };
  std::size_t at = 0;
  for (; size - at >= kReach; at += 32) {
    const __m128i low = hits(bytes + at);
    const __m128i high = hits(bytes + at + 16);
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(low)) |
                      static_cast<unsigned>(_mm_movemask_epi8(high)) << 16;
    if (mask != 0) return at + LowestBit(mask);
  }
  return at + FindNeedlePlain(bytes + at, size - at, needles);
}
#endif

const ByteSearch kPlain{"plain", FindNeedlePlain};
#if FENMARK_SSE2
const ByteSearch kSse2{"sse2", FindNeedleSse2};
#endif

}  // namespace

const ByteSearch& BestByteSearch() {
#if FENMARK_SSE2
  return kSse2;
#else
  return kPlain;
#endif
}

std::vector<ByteSearch> AvailableByteSearches() {
  std::vector<ByteSearch> all{kPlain};
#if FENMARK_SSE2
  all.push_back(kSse2);
#endif
  return all;
}

}  // namespace fenmark

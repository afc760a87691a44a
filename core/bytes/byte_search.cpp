#include "core/bytes/byte_search.h"

#include <algorithm>
#include <cstring>

#include "core/sse2.h"

// AVX2 only on x86 itself: WebAssembly's SSE2 emulation has no 256-bit vectors.
#if FENMARK_SSE2 && (defined(__GNUC__) || defined(__clang__)) && \
    (defined(__x86_64__) || defined(__i386__))
#define FENMARK_AVX2 1
#include <immintrin.h>
#endif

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

std::size_t CountBytePlain(const unsigned char* bytes, std::size_t size, unsigned char byte) {
  return static_cast<std::size_t>(std::count(bytes, bytes + size, byte));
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

// What a search compares: each needle's bytes, padded to kMaxNeedleBytes with positions that
// match anything.
struct WantedSse2 {
  __m128i bytes[ByteNeedles::kMaxNeedles][ByteNeedles::kMaxNeedleBytes];
  __m128i any[ByteNeedles::kMaxNeedles][ByteNeedles::kMaxNeedleBytes];
  explicit WantedSse2(const ByteNeedles& needles) {
    for (std::size_t n = 0; n < needles.count; ++n) {
      for (std::size_t i = 0; i < ByteNeedles::kMaxNeedleBytes; ++i) {
        const ByteNeedles::Needle& needle = needles.needles[n];
        bytes[n][i] = _mm_set1_epi8(static_cast<char>(i < needle.size ? needle.bytes[i] : 0));
        any[n][i] = _mm_set1_epi8(static_cast<char>(i < needle.size ? 0 : -1));
      }
    }
  }
};

// The positions of bytes[0, 16) where one of the first kCount needles begins, as a bit mask.
template <std::size_t kCount>
unsigned HitsSse2(const unsigned char* at, const WantedSse2& wanted) {
  const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
  const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
  __m128i hits = _mm_setzero_si128();
  for (std::size_t n = 0; n < kCount; ++n) {
    __m128i all = _mm_cmpeq_epi8(b0, wanted.bytes[n][0]);
    all =
        _mm_and_si128(all, _mm_or_si128(_mm_cmpeq_epi8(b1, wanted.bytes[n][1]), wanted.any[n][1]));
    all =
        _mm_and_si128(all, _mm_or_si128(_mm_cmpeq_epi8(b2, wanted.bytes[n][2]), wanted.any[n][2]));
    hits = _mm_or_si128(hits, all);
  }
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

// Each needle's bytes compared at their offsets and combined: one mask tells every position of
// a step where a needle begins. Thirty-two positions a step, which rarely hold one.
template <std::size_t kCount>
std::size_t FindFewSse2(const unsigned char* bytes, std::size_t size, const ByteNeedles& needles) {
  static_assert(ByteNeedles::kMaxNeedleBytes == 3, "three loads a step");
  const WantedSse2 wanted(needles);
  std::size_t at = 0;
  for (; size - at >= 32 + 2; at += 32) {
    const unsigned mask =
        HitsSse2<kCount>(bytes + at, wanted) | HitsSse2<kCount>(bytes + at + 16, wanted) << 16;
    if (mask != 0) return at + LowestBit(mask);
  }
  return at + FindNeedlePlain(bytes + at, size - at, needles);
}

std::size_t FindNeedleSse2(const unsigned char* bytes, std::size_t size,
                           const ByteNeedles& needles) {
  switch (needles.count) {
    case 1:
      if (needles.needles[0].size == 1) return FindNeedlePlain(bytes, size, needles);  // memchr
      return FindFewSse2<1>(bytes, size, needles);
    case 2:
      return FindFewSse2<2>(bytes, size, needles);
    case 3:
      return FindFewSse2<3>(bytes, size, needles);
    default:
      return FindFewSse2<ByteNeedles::kMaxNeedles>(bytes, size, needles);
  }
}

// Sixteen bytes a step, the matches summed in byte lanes and folded before a lane could
// overflow.
std::size_t CountByteSse2(const unsigned char* bytes, std::size_t size, unsigned char byte) {
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
  std::size_t count = 0;
  std::size_t at = 0;
  while (size - at >= 16) {
    __m128i lanes = _mm_setzero_si128();
    for (int steps = 0; steps < 255 && size - at >= 16; ++steps, at += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, wanted));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
  return count + CountBytePlain(bytes + at, size - at, byte);
}
#endif

#if FENMARK_AVX2
// Thirty-two positions a vector, the same comparisons as FindFewSse2; built for AVX2 whatever
// the baseline and used only where the processor has it.
template <std::size_t kCount>
__attribute__((target("avx2"))) std::size_t FindFewAvx2(const unsigned char* bytes,
                                                        std::size_t size,
                                                        const ByteNeedles& needles) {
  __m256i wanted[kCount][ByteNeedles::kMaxNeedleBytes];
  __m256i any[kCount][ByteNeedles::kMaxNeedleBytes];
  for (std::size_t n = 0; n < kCount; ++n) {
    const ByteNeedles::Needle& needle = needles.needles[n];
    for (std::size_t i = 0; i < ByteNeedles::kMaxNeedleBytes; ++i) {
      wanted[n][i] = _mm256_set1_epi8(static_cast<char>(i < needle.size ? needle.bytes[i] : 0));
      any[n][i] = _mm256_set1_epi8(static_cast<char>(i < needle.size ? 0 : -1));
    }
  }
  std::size_t at = 0;
  for (; size - at >= 32 + 2; at += 32) {
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 1));
    const __m256i b2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 2));
    __m256i hits = _mm256_setzero_si256();
    for (std::size_t n = 0; n < kCount; ++n) {
      __m256i all = _mm256_cmpeq_epi8(b0, wanted[n][0]);
      all = _mm256_and_si256(all, _mm256_or_si256(_mm256_cmpeq_epi8(b1, wanted[n][1]), any[n][1]));
      all = _mm256_and_si256(all, _mm256_or_si256(_mm256_cmpeq_epi8(b2, wanted[n][2]), any[n][2]));
      hits = _mm256_or_si256(hits, all);
    }
    const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hits));
    if (mask != 0) return at + LowestBit(mask);
  }
  return at + FindNeedlePlain(bytes + at, size - at, needles);
}

std::size_t FindNeedleAvx2(const unsigned char* bytes, std::size_t size,
                           const ByteNeedles& needles) {
  switch (needles.count) {
    case 1:
      if (needles.needles[0].size == 1) return FindNeedlePlain(bytes, size, needles);  // memchr
      return FindFewAvx2<1>(bytes, size, needles);
    case 2:
      return FindFewAvx2<2>(bytes, size, needles);
    case 3:
      return FindFewAvx2<3>(bytes, size, needles);
    default:
      return FindFewAvx2<ByteNeedles::kMaxNeedles>(bytes, size, needles);
  }
}

// As CountByteSse2, thirty-two bytes a step.
__attribute__((target("avx2"))) std::size_t CountByteAvx2(const unsigned char* bytes,
                                                          std::size_t size, unsigned char byte) {
  const __m256i wanted = _mm256_set1_epi8(static_cast<char>(byte));
  std::size_t count = 0;
  std::size_t at = 0;
  while (size - at >= 32) {
    __m256i lanes = _mm256_setzero_si256();
    for (int steps = 0; steps < 255 && size - at >= 32; ++steps, at += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
      lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(v, wanted));
    }
    const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
    alignas(32) std::uint64_t parts[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(parts), sums);
    count += static_cast<std::size_t>(parts[0] + parts[1] + parts[2] + parts[3]);
  }
  return count + CountBytePlain(bytes + at, size - at, byte);
}

bool HasAvx2() { return __builtin_cpu_supports("avx2") != 0; }
#endif

const ByteSearch kPlain{"plain", FindNeedlePlain, CountBytePlain};
#if FENMARK_SSE2
const ByteSearch kSse2{"sse2", FindNeedleSse2, CountByteSse2};
#endif
#if FENMARK_AVX2
const ByteSearch kAvx2{"avx2", FindNeedleAvx2, CountByteAvx2};
#endif

}  // namespace

const ByteSearch& BestByteSearch() {
#if FENMARK_AVX2
  static const ByteSearch& best = HasAvx2() ? kAvx2 : kSse2;
  return best;
#elif FENMARK_SSE2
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
#if FENMARK_AVX2
  if (HasAvx2()) all.push_back(kAvx2);
#endif
  return all;
}

}  // namespace fenmark

#include "core/bytes/byte_search.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <type_traits>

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

std::size_t FindTallyingPlain(const unsigned char* bytes, std::size_t size,
                              const ByteNeedles& needles, LineEndTally& tally) {
  const std::size_t found = FindNeedlePlain(bytes, size, needles);
  for (std::size_t at = 0; at < found; ++at) {
    const unsigned char byte = bytes[at];
    if (byte == '\r' || (byte == '\n' && !tally.afterCr)) ++tally.lines;
    tally.afterCr = byte == '\r';
  }
  return found;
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

unsigned LowestBit64(std::uint64_t mask) {
#if defined(_MSC_VER) && !defined(__clang__)
  unsigned long bit;
  _BitScanForward64(&bit, mask);
  return bit;
#else
  return static_cast<unsigned>(__builtin_ctzll(mask));
#endif
}

unsigned CountBits(std::uint64_t mask) {
#if defined(_MSC_VER) && !defined(__clang__)
  return static_cast<unsigned>(std::bitset<64>(mask).count());
#else
  return static_cast<unsigned>(__builtin_popcountll(mask));
#endif
}

// Tallies a step of bits bytes, given as bit masks of its LFs, its CRs and the positions where
// a needle begins: up to the first such position, which goes to *first, or whole when there is
// none (false).
bool TallyStep(std::uint64_t hits, std::uint64_t lfs, std::uint64_t crs, unsigned bits,
               LineEndTally& tally, unsigned* first) {
  const std::uint64_t ends = crs | (lfs & ~(crs << 1 | std::uint64_t{tally.afterCr}));
  if (hits == 0) {
    tally.lines += CountBits(ends);
    tally.afterCr = (crs >> (bits - 1) & 1) != 0;
    return false;
  }
  const unsigned bit = LowestBit64(hits);
  tally.lines += CountBits(ends & ((std::uint64_t{1} << bit) - 1));
  if (bit > 0) tally.afterCr = (crs >> (bit - 1) & 1) != 0;
  *first = bit;
  return true;
}

// hits, positions from at where a needle's compared bytes match, less those before the first
// where a whole needle begins: only that one counts. exact when the compared bytes are all of
// every needle.
std::uint64_t TrueHits(std::uint64_t hits, const unsigned char* bytes, std::size_t size,
                       const ByteNeedles& needles, bool exact, std::size_t at) {
  while (!exact && hits != 0 && !needles.StartsAt(bytes, size, at + LowestBit64(hits))) {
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
bool EdgesAreAll(const ByteNeedles& needles, std::size_t last) {
  for (std::size_t n = 0; n < needles.count; ++n) {
    if (needles.needles[n].size != last + 1 || last >= 2) return false;
  }
  return true;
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
  if (needles.count == 0 || (needles.count == 1 && needles.needles[0].size == 1)) {
    return FindNeedlePlain(bytes, size, needles);  // memchr
  }
  return ByCount(needles, [&](auto count) {
    return FindFewSse2<decltype(count)::value>(bytes, size, needles);
  });
}

std::uint64_t MaskSse2(const __m128i (&quarters)[4]) {
  std::uint64_t mask = 0;
  for (int q = 3; q >= 0; --q) {
    mask = mask << 16 | static_cast<std::uint32_t>(_mm_movemask_epi8(quarters[q]));
  }
  return mask;
}

// Each needle's first byte and its byte kLast compared at sixty-four positions a step, in four
// vectors; the same steps as TallyEdgesAvx2 (see there).
template <std::size_t kCount, std::size_t kLast>
std::size_t TallyEdgesSse2(const unsigned char* bytes, std::size_t size, const ByteNeedles& needles,
                           LineEndTally& tally) {
  __m128i first[kCount];
  __m128i last[kCount];
  for (std::size_t n = 0; n < kCount; ++n) {
    first[n] = _mm_set1_epi8(static_cast<char>(needles.needles[n].bytes[0]));
    last[n] = _mm_set1_epi8(static_cast<char>(needles.needles[n].bytes[kLast]));
  }
  const bool exact = EdgesAreAll(needles, kLast);
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  LineEndTally here = tally;
  std::size_t at = 0;
  while (size >= 64 + kLast && size - at > kLast) {
    // The last step ends where the bytes do, over positions done already: those are shifted out.
    const std::size_t from = std::min(at, size - 64 - kLast);
    __m128i hits[4];
    __m128i crs[4];
    __m128i lfs[4];
    __m128i rare = _mm_setzero_si128();
    for (std::size_t q = 0; q < 4; ++q) {
      const unsigned char* step = bytes + from + 16 * q;
      const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(step));
      const __m128i end =
          kLast == 0 ? b0 : _mm_loadu_si128(reinterpret_cast<const __m128i*>(step + kLast));
      hits[q] = _mm_setzero_si128();
      for (std::size_t n = 0; n < kCount; ++n) {
        __m128i both = _mm_cmpeq_epi8(b0, first[n]);
        if (kLast > 0) both = _mm_and_si128(both, _mm_cmpeq_epi8(end, last[n]));
        hits[q] = _mm_or_si128(hits[q], both);
      }
      crs[q] = _mm_cmpeq_epi8(b0, cr);
      lfs[q] = _mm_cmpeq_epi8(b0, lf);
      rare = _mm_or_si128(rare, _mm_or_si128(hits[q], crs[q]));
    }
    const auto skip = static_cast<unsigned>(at - from);
    if (skip == 0 && _mm_movemask_epi8(rare) == 0 && !here.afterCr) {
      here.lines += CountBits(MaskSse2(lfs));
      at += 64;
      continue;
    }
    unsigned found = 0;
    if (TallyStep(TrueHits(MaskSse2(hits) >> skip, bytes, size, needles, exact, at),
                  MaskSse2(lfs) >> skip, MaskSse2(crs) >> skip, 64 - skip, here, &found)) {
      tally = here;
      return at + found;
    }
    at = from + 64;
  }
  // No needle fits in what is left: at most kLast bytes, or fewer than a step.
  tally = here;
  return at + FindTallyingPlain(bytes + at, size - at, needles, tally);
}

std::size_t FindTallyingSse2(const unsigned char* bytes, std::size_t size,
                             const ByteNeedles& needles, LineEndTally& tally) {
  if (needles.count == 0) return FindTallyingPlain(bytes, size, needles, tally);
  return ByEdges(needles, [&](auto count, auto last) {
    return TallyEdgesSse2<decltype(count)::value, decltype(last)::value>(bytes, size, needles,
                                                                         tally);
  });
}
#endif

#if FENMARK_AVX2
// The comparisons of WantedSse2 and HitsSse2, thirty-two positions a vector; built for AVX2
// whatever the baseline and used only where the processor has it.
template <std::size_t kCount>
struct WantedAvx2 {
  __m256i bytes[kCount][ByteNeedles::kMaxNeedleBytes];
  __m256i any[kCount][ByteNeedles::kMaxNeedleBytes];

  __attribute__((target("avx2"))) void Set(const ByteNeedles& needles) {
    for (std::size_t n = 0; n < kCount; ++n) {
      const ByteNeedles::Needle& needle = needles.needles[n];
      for (std::size_t i = 0; i < ByteNeedles::kMaxNeedleBytes; ++i) {
        bytes[n][i] = _mm256_set1_epi8(static_cast<char>(i < needle.size ? needle.bytes[i] : 0));
        any[n][i] = _mm256_set1_epi8(static_cast<char>(i < needle.size ? 0 : -1));
      }
    }
  }

  // The positions of at[0, 32) where a needle begins, as a bit mask; *first is the first load.
  __attribute__((target("avx2"))) unsigned Hits(const unsigned char* at, __m256i* first) const {
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    const __m256i b2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2));
    __m256i hits = _mm256_setzero_si256();
    for (std::size_t n = 0; n < kCount; ++n) {
      __m256i all = _mm256_cmpeq_epi8(b0, bytes[n][0]);
      all = _mm256_and_si256(all, _mm256_or_si256(_mm256_cmpeq_epi8(b1, bytes[n][1]), any[n][1]));
      all = _mm256_and_si256(all, _mm256_or_si256(_mm256_cmpeq_epi8(b2, bytes[n][2]), any[n][2]));
      hits = _mm256_or_si256(hits, all);
    }
    *first = b0;
    return static_cast<unsigned>(_mm256_movemask_epi8(hits));
  }
};

template <std::size_t kCount>
__attribute__((target("avx2"))) std::size_t FindFewAvx2(const unsigned char* bytes,
                                                        std::size_t size,
                                                        const ByteNeedles& needles) {
  WantedAvx2<kCount> wanted;
  wanted.Set(needles);
  std::size_t at = 0;
  for (; size - at >= 32 + 2; at += 32) {
    __m256i first;
    const unsigned mask = wanted.Hits(bytes + at, &first);
    if (mask != 0) return at + LowestBit(mask);
  }
  return at + FindNeedlePlain(bytes + at, size - at, needles);
}

std::size_t FindNeedleAvx2(const unsigned char* bytes, std::size_t size,
                           const ByteNeedles& needles) {
  if (needles.count == 0 || (needles.count == 1 && needles.needles[0].size == 1)) {
    return FindNeedlePlain(bytes, size, needles);  // memchr
  }
  return ByCount(needles, [&](auto count) {
    return FindFewAvx2<decltype(count)::value>(bytes, size, needles);
  });
}

std::uint64_t MaskAvx2(__m256i low, __m256i high) __attribute__((target("avx2")));
std::uint64_t MaskAvx2(__m256i low, __m256i high) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

// What a step of 64 bytes holds: its LFs as a mask, and as vectors the positions where a needle's
// edges match and its CRs, which rare tells apart from nothing.
struct StepAvx2 {
  std::uint64_t lfs;
  __m256i rare;
  __m256i hits[2];
  __m256i crs[2];

  // Tallies the step that starts at from = at - skip, from at on: false when it holds no
  // needle, else the needle's position from at goes to *first.
  __attribute__((target("avx2"))) bool Tally(const unsigned char* bytes, std::size_t size,
                                             const ByteNeedles& needles, bool exact, std::size_t at,
                                             unsigned skip, LineEndTally& tally,
                                             unsigned* first) const {
    const std::uint64_t found =
        TrueHits(MaskAvx2(hits[0], hits[1]) >> skip, bytes, size, needles, exact, at);
    return TallyStep(found, lfs >> skip, MaskAvx2(crs[0], crs[1]) >> skip, 64 - skip, tally, first);
  }
};

// Each needle's first byte and its byte kLast, compared at every position of 32 bytes: where
// both match, a needle longer than kLast + 1 bytes is then checked whole.
template <std::size_t kCount, std::size_t kLast>
struct EdgesAvx2 {
  __m256i first[kCount];
  __m256i last[kCount];

  __attribute__((target("avx2"))) void Set(const ByteNeedles& needles) {
    for (std::size_t n = 0; n < kCount; ++n) {
      first[n] = _mm256_set1_epi8(static_cast<char>(needles.needles[n].bytes[0]));
      last[n] = _mm256_set1_epi8(static_cast<char>(needles.needles[n].bytes[kLast]));
    }
  }

  // b0 is at[0, 32).
  __attribute__((target("avx2"))) __m256i Hits(const unsigned char* at, __m256i b0) const {
    const __m256i end =
        kLast == 0 ? b0 : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + kLast));
    __m256i hits = _mm256_setzero_si256();
    for (std::size_t n = 0; n < kCount; ++n) {
      __m256i both = _mm256_cmpeq_epi8(b0, first[n]);
      if (kLast > 0) both = _mm256_and_si256(both, _mm256_cmpeq_epi8(end, last[n]));
      hits = _mm256_or_si256(hits, both);
    }
    return hits;
  }

  __attribute__((target("avx2"))) void Step(const unsigned char* at, StepAvx2* step) const {
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
    step->hits[0] = Hits(at, low);
    step->hits[1] = Hits(at + 32, high);
    step->crs[0] = _mm256_cmpeq_epi8(low, cr);
    step->crs[1] = _mm256_cmpeq_epi8(high, cr);
    step->lfs = MaskAvx2(_mm256_cmpeq_epi8(low, lf), _mm256_cmpeq_epi8(high, lf));
    step->rare = _mm256_or_si256(_mm256_or_si256(step->hits[0], step->hits[1]),
                                 _mm256_or_si256(step->crs[0], step->crs[1]));
  }
};

// Sixty-four positions a step, nearly all of which hold no needle and no CR: those steps are
// told apart by one test and add up their LFs alone. kLast + 1 is the shortest needle's size.
template <std::size_t kCount, std::size_t kLast>
__attribute__((target("avx2,popcnt"))) std::size_t TallyEdgesAvx2(const unsigned char* bytes,
                                                                  std::size_t size,
                                                                  const ByteNeedles& needles,
                                                                  LineEndTally& tally) {
  EdgesAvx2<kCount, kLast> edges;
  edges.Set(needles);
  const bool exact = EdgesAreAll(needles, kLast);
  LineEndTally here = tally;
  std::size_t at = 0;
  StepAvx2 step;
  for (; size - at >= 64 + kLast; at += 64) {
    edges.Step(bytes + at, &step);
    if (_mm256_testz_si256(step.rare, step.rare) != 0 && !here.afterCr) {
      here.lines += static_cast<unsigned>(__builtin_popcountll(step.lfs));
      continue;
    }
    unsigned first = 0;
    if (step.Tally(bytes, size, needles, exact, at, 0, here, &first)) {
      tally = here;
      return at + first;
    }
  }
  if (size >= 64 + kLast && size - at > kLast) {
    // The last step ends where the bytes do, over positions done already: those are shifted out.
    const std::size_t from = size - 64 - kLast;
    edges.Step(bytes + from, &step);
    unsigned first = 0;
    if (step.Tally(bytes, size, needles, exact, at, static_cast<unsigned>(at - from), here,
                   &first)) {
      tally = here;
      return at + first;
    }
    at = from + 64;
  }
  // No needle fits in what is left: at most kLast bytes, or fewer than a step.
  tally = here;
  return at + FindTallyingPlain(bytes + at, size - at, needles, tally);
}

std::size_t FindTallyingAvx2(const unsigned char* bytes, std::size_t size,
                             const ByteNeedles& needles, LineEndTally& tally) {
  if (needles.count == 0) return FindTallyingPlain(bytes, size, needles, tally);
  return ByEdges(needles, [&](auto count, auto last) {
    return TallyEdgesAvx2<decltype(count)::value, decltype(last)::value>(bytes, size, needles,
                                                                         tally);
  });
}

bool HasAvx2() {
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0;
}
#endif

const ByteSearch kPlain{"plain", FindNeedlePlain, FindTallyingPlain};
#if FENMARK_SSE2
const ByteSearch kSse2{"sse2", FindNeedleSse2, FindTallyingSse2};
#endif
#if FENMARK_AVX2
const ByteSearch kAvx2{"avx2", FindNeedleAvx2, FindTallyingAvx2};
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

// The AVX2 byte searches, each function built for AVX2 by its target attribute.
#include "core/bytes/byte_search_vector.h"

#if FENMARK_AVX2
namespace fenmark::vector_search {

namespace {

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

struct FindFewAvx2 {
  template <std::size_t kCount>
  __attribute__((target("avx2"))) static std::size_t Run(const unsigned char* bytes,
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
};

}  // namespace

std::size_t FindNeedleAvx2(const unsigned char* bytes, std::size_t size,
                           const ByteNeedles& needles) {
  return FindNeedleWith<FindFewAvx2>(bytes, size, needles);
}

namespace {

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
struct TallyEdgesAvx2 {
  template <std::size_t kCount, std::size_t kLast>
  __attribute__((target("avx2,popcnt"))) static std::size_t Run(const unsigned char* bytes,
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
};

}  // namespace

std::size_t FindTallyingAvx2(const unsigned char* bytes, std::size_t size,
                             const ByteNeedles& needles, LineEndTally& tally) {
  return FindTallyingWith<TallyEdgesAvx2>(bytes, size, needles, tally);
}

}  // namespace fenmark::vector_search

bool fenmark::HasAvx2() {
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0;
}
#endif

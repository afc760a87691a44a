// The SSE2 byte searches: the x86-64 baseline, and WebAssembly's SIMD through its SSE2 headers.
#include "core/bytes/byte_search_vector.h"

#if FENMARK_SSE2
namespace fenmark::vector_search {

namespace {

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
struct FindFewSse2 {
  template <std::size_t kCount>
  static std::size_t Run(const unsigned char* bytes, std::size_t size, const ByteNeedles& needles) {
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
};

}  // namespace

std::size_t FindNeedleSse2(const unsigned char* bytes, std::size_t size,
                           const ByteNeedles& needles) {
  return FindNeedleWith<FindFewSse2>(bytes, size, needles);
}

namespace {

std::uint64_t MaskSse2(const __m128i (&quarters)[4]) {
  std::uint64_t mask = 0;
  for (int q = 3; q >= 0; --q) {
    mask = mask << 16 | static_cast<std::uint32_t>(_mm_movemask_epi8(quarters[q]));
  }
  return mask;
}

// Each needle's first byte and its byte kLast compared at sixty-four positions a step, in four
// vectors; the same steps as TallyEdgesAvx2 (see there).
struct TallyEdgesSse2 {
  template <std::size_t kCount, std::size_t kLast>
  static std::size_t Run(const unsigned char* bytes, std::size_t size, const ByteNeedles& needles,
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
};

}  // namespace

std::size_t FindTallyingSse2(const unsigned char* bytes, std::size_t size,
                             const ByteNeedles& needles, LineEndTally& tally) {
  return FindTallyingWith<TallyEdgesSse2>(bytes, size, needles, tally);
}

}  // namespace fenmark::vector_search
#endif

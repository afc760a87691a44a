#include "core/text/unit_line_ends.h"

#include "core/bytes/bits.h"
#include "core/sse2.h"
#include "core/text/unicode.h"

namespace fenmark {
namespace {

// The ends of units[at, length), one unit at a time.
void FindFrom(const char16_t* units, std::size_t at, std::size_t length,
              std::vector<std::uint32_t>* ends) {
  for (; at < length; ++at) {
    if (IsLineEndUnit(units[at])) ends->push_back(static_cast<std::uint32_t>(at));
  }
}

void FindPlain(const char16_t* units, std::size_t length, std::vector<std::uint32_t>* ends) {
  FindFrom(units, 0, length, ends);
}

#if FENMARK_SSE2
// Every set bit of mask, the ends among units[base, base + 64).
void AppendBits(std::uint64_t mask, std::size_t base, std::vector<std::uint32_t>* ends) {
  for (; mask != 0; mask &= mask - 1) {
    ends->push_back(static_cast<std::uint32_t>(base + LowestBit(mask)));
  }
}

// Whether each of units[from, from + 8) is a line end, as a mask of 16-bit lanes.
__m128i HitsSse2(const char16_t* units, std::size_t from) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + from));
  return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(u'\n')),
                                   _mm_cmpeq_epi16(v, _mm_set1_epi16(u'\r'))),
                      _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(0x2029))));
}

// The ends of units[from, from + 16) as bits.
std::uint64_t MaskSse2(const char16_t* units, std::size_t from) {
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_packs_epi16(HitsSse2(units, from), HitsSse2(units, from + 8))));
}

// Eight units a vector, 64 units a step.
void FindSse2(const char16_t* units, std::size_t length, std::vector<std::uint32_t>* ends) {
  std::size_t at = 0;
  for (; length - at >= 64; at += 64) {
    AppendBits(MaskSse2(units, at) | MaskSse2(units, at + 16) << 16 |
                   MaskSse2(units, at + 32) << 32 | MaskSse2(units, at + 48) << 48,
               at, ends);
  }
  FindFrom(units, at, length, ends);
}
#endif

#if FENMARK_AVX2
// The ends of units[from, from + 32) as bits: the packs work within each 128-bit lane, which
// the permute puts back in order.
__attribute__((target("avx2"))) std::uint64_t MaskAvx2(const char16_t* units, std::size_t from) {
  const __m256i lf = _mm256_set1_epi16(u'\n');
  const __m256i cr = _mm256_set1_epi16(u'\r');
  const __m256i ps = _mm256_set1_epi16(static_cast<short>(0x2029));
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + from));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + from + 16));
  const __m256i hitsA =
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi16(a, lf), _mm256_cmpeq_epi16(a, cr)),
                      _mm256_cmpeq_epi16(a, ps));
  const __m256i hitsB =
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi16(b, lf), _mm256_cmpeq_epi16(b, cr)),
                      _mm256_cmpeq_epi16(b, ps));
  const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(hitsA, hitsB), 0xD8);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(packed));
}

// Sixteen units a vector, 64 units a step.
__attribute__((target("avx2"))) void FindAvx2(const char16_t* units, std::size_t length,
                                              std::vector<std::uint32_t>* ends) {
  std::size_t at = 0;
  for (; length - at >= 64; at += 64) {
    AppendBits(MaskAvx2(units, at) | MaskAvx2(units, at + 32) << 32, at, ends);
  }
  FindFrom(units, at, length, ends);
}
#endif

const UnitLineEndPass kPlain{"plain", FindPlain};
#if FENMARK_SSE2
const UnitLineEndPass kSse2{"sse2", FindSse2};
#endif
#if FENMARK_AVX2
const UnitLineEndPass kAvx2{"avx2", FindAvx2};
#endif

}  // namespace

void FindLineEnds(const UnitLineEndPass& pass, const char16_t* units, std::size_t length,
                  std::vector<std::uint32_t>* found, std::vector<UnitLineEnd>* ends) {
  found->clear();
  ends->clear();
  pass.find(units, length, found);
  std::size_t after = 0;  // the unit after the last line end taken
  for (const std::size_t at : *found) {
    if (at < after) continue;  // the LF of a CR LF
    std::size_t next = at + 1;
    if (units[at] == u'\r' && next < length && units[next] == u'\n') ++next;
    ends->push_back({at, next});
    after = next;
  }
}

const UnitLineEndPass& BestUnitLineEndPass() {
  // The list's order is the order of preference.
  static const UnitLineEndPass best = AvailableUnitLineEndPasses().back();
  return best;
}

std::vector<UnitLineEndPass> AvailableUnitLineEndPasses() {
  std::vector<UnitLineEndPass> passes{kPlain};
#if FENMARK_SSE2
  passes.push_back(kSse2);
#endif
#if FENMARK_AVX2
  if (HasAvx2()) passes.push_back(kAvx2);
#endif
  return passes;
}

}  // namespace fenmark

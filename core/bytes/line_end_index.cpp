#include "core/bytes/line_end_index.h"

#include <algorithm>

#include "core/sse2.h"

// AVX2 only on x86 itself: WebAssembly's SSE2 emulation has no 256-bit vectors.
#if FENMARK_SSE2 && (defined(__GNUC__) || defined(__clang__)) && \
    (defined(__x86_64__) || defined(__i386__))
#define FENMARK_AVX2 1
#include <immintrin.h>
#endif

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

namespace fenmark {

bool LineEndBytes::From(const ByteNeedles& needles, LineEndBytes* ends) {
  LineEndBytes found;
  bool lf = false;
  bool cr = false;
  for (std::size_t n = 0; n < needles.count; ++n) {
    const ByteNeedles::Needle& needle = needles.needles[n];
    if (needle.size == 1 && needle.bytes[0] == '\n') {
      lf = true;
    } else if (needle.size == 1 && needle.bytes[0] == '\r') {
      cr = true;
    } else if (needle.size == 3 && !found.hasSeparator) {
      found.hasSeparator = true;
      std::copy(needle.bytes, needle.bytes + 3, found.separator);
    } else {
      return false;
    }
  }
  if (!lf || !cr) return false;
  *ends = found;
  return true;
}

void MarkLineEndsPlain(const unsigned char* bytes, std::size_t size, std::size_t limit,
                       const LineEndBytes& ends, std::uint64_t* bits) {
  std::fill(bits, bits + (size + 63) / 64, std::uint64_t{0});
  for (std::size_t at = 0; at < size; ++at) {
    const unsigned char byte = bytes[at];
    const bool found = byte == ends.lf || byte == ends.cr ||
                       (ends.hasSeparator && byte == ends.separator[0] && limit - at >= 3 &&
                        bytes[at + 1] == ends.separator[1] && bytes[at + 2] == ends.separator[2]);
    if (found) bits[at / 64] |= std::uint64_t{1} << (at % 64);
  }
}

unsigned LineEndIndex::LowestBit(std::uint64_t bits) {
#if defined(_MSC_VER) && !defined(__clang__)
  unsigned long bit;
  _BitScanForward64(&bit, bits);
  return bit;
#else
  return static_cast<unsigned>(__builtin_ctzll(bits));
#endif
}

void LineEndIndex::Mark(std::uint64_t from) {
  // Stretches start on a multiple of 64 bytes from the base, so that a walk marks each byte once.
  from_ = base_ + (from - base_) / 64 * 64;
  to_ = std::min<std::uint64_t>(end_, from_ + kStretchBytes);
  pass_.mark(bytes_ + (from_ - base_), static_cast<std::size_t>(to_ - from_),
             static_cast<std::size_t>(end_ - from_), ends_, bits_.data());
}

namespace {

#if FENMARK_SSE2
// Sixteen positions a vector, four vectors a word.
void MarkLineEndsSse2(const unsigned char* bytes, std::size_t size, std::size_t limit,
                      const LineEndBytes& ends, std::uint64_t* bits) {
  const __m128i lf = _mm_set1_epi8(static_cast<char>(ends.lf));
  const __m128i cr = _mm_set1_epi8(static_cast<char>(ends.cr));
  const __m128i s0 = _mm_set1_epi8(static_cast<char>(ends.separator[0]));
  const __m128i s1 = _mm_set1_epi8(static_cast<char>(ends.separator[1]));
  const __m128i s2 = _mm_set1_epi8(static_cast<char>(ends.separator[2]));
  std::size_t at = 0;
  for (; at + 64 <= size && at + 64 + 2 <= limit; at += 64) {
    std::uint64_t word = 0;
    for (int part = 0; part < 4; ++part) {
      const unsigned char* p = bytes + at + 16 * part;
      const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(b0, lf), _mm_cmpeq_epi8(b0, cr));
      if (ends.hasSeparator) {
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
        const __m128i separator = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(b0, s0), _mm_cmpeq_epi8(b1, s1)), _mm_cmpeq_epi8(b2, s2));
        hits = _mm_or_si128(hits, separator);
      }
      word |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)))
              << (16 * part);
    }
    bits[at / 64] = word;
  }
  if (at < size) MarkLineEndsPlain(bytes + at, size - at, limit - at, ends, bits + at / 64);
}
#endif

#if FENMARK_AVX2
// As MarkLineEndsSse2, thirty-two positions a vector; the separator's comparisons only where
// the book has one.
template <bool kSeparator>
__attribute__((target("avx2"))) void MarkLineEndsAvx2For(const unsigned char* bytes,
                                                         std::size_t size, std::size_t limit,
                                                         const LineEndBytes& ends,
                                                         std::uint64_t* bits) {
  const __m256i lf = _mm256_set1_epi8(static_cast<char>(ends.lf));
  const __m256i cr = _mm256_set1_epi8(static_cast<char>(ends.cr));
  const __m256i s0 = _mm256_set1_epi8(static_cast<char>(ends.separator[0]));
  const __m256i s1 = _mm256_set1_epi8(static_cast<char>(ends.separator[1]));
  const __m256i s2 = _mm256_set1_epi8(static_cast<char>(ends.separator[2]));
  std::size_t at = 0;
  for (; at + 64 <= size && at + 64 + 2 <= limit; at += 64) {
    std::uint64_t word = 0;
    for (int part = 0; part < 2; ++part) {
      const unsigned char* p = bytes + at + 32 * part;
      const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      __m256i hits = _mm256_or_si256(_mm256_cmpeq_epi8(b0, lf), _mm256_cmpeq_epi8(b0, cr));
      if (kSeparator) {
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        const __m256i b2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2));
        const __m256i separator =
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(b0, s0), _mm256_cmpeq_epi8(b1, s1)),
                             _mm256_cmpeq_epi8(b2, s2));
        hits = _mm256_or_si256(hits, separator);
      }
      word |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(hits)))
              << (32 * part);
    }
    bits[at / 64] = word;
  }
  if (at < size) MarkLineEndsPlain(bytes + at, size - at, limit - at, ends, bits + at / 64);
}

void MarkLineEndsAvx2(const unsigned char* bytes, std::size_t size, std::size_t limit,
                      const LineEndBytes& ends, std::uint64_t* bits) {
  if (ends.hasSeparator) {
    MarkLineEndsAvx2For<true>(bytes, size, limit, ends, bits);
  } else {
    MarkLineEndsAvx2For<false>(bytes, size, limit, ends, bits);
  }
}

bool HasAvx2() { return __builtin_cpu_supports("avx2") != 0; }
#endif

const LineEndPass kPlain{"plain", MarkLineEndsPlain};
#if FENMARK_SSE2
const LineEndPass kSse2{"sse2", MarkLineEndsSse2};
#endif
#if FENMARK_AVX2
const LineEndPass kAvx2{"avx2", MarkLineEndsAvx2};
#endif

}  // namespace

const LineEndPass& BestLineEndPass() {
#if FENMARK_AVX2
  static const LineEndPass& best = HasAvx2() ? kAvx2 : kSse2;
  return best;
#elif FENMARK_SSE2
  return kSse2;
#else
  return kPlain;
#endif
}

std::vector<LineEndPass> AvailableLineEndPasses() {
  std::vector<LineEndPass> all{kPlain};
#if FENMARK_SSE2
  all.push_back(kSse2);
#endif
#if FENMARK_AVX2
  if (HasAvx2()) all.push_back(kAvx2);
#endif
  return all;
}

}  // namespace fenmark

#include "core/bytes/line_end_index.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "core/sse2.h"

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

namespace {

// Bit i of bits[i / 64] for each i in [0, size) where a line end begins and ends within limit.
void MarkBytes(const unsigned char* bytes, std::size_t size, std::size_t limit,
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

std::uint64_t Summary(const std::uint64_t* bits, std::size_t words) {
  std::uint64_t summary = 0;
  for (std::size_t word = 0; word < words; ++word) {
    summary |= std::uint64_t{bits[word] != 0} << word;
  }
  return summary;
}

std::uint64_t MarkWordsPlain(const unsigned char* bytes, std::size_t words,
                             const LineEndBytes& ends, std::uint64_t* bits) {
  MarkBytes(bytes, 64 * words, 64 * words + 2, ends, bits);
  return Summary(bits, words);
}

// Each line end's first byte found with memchr, which libc vectorises on every processor: for
// the processors that our vector code does not cover.
void MarkEach(const unsigned char* bytes, std::size_t size, unsigned char byte,
              std::uint64_t* bits) {
  for (const unsigned char* at = bytes;
       (at = static_cast<const unsigned char*>(
            std::memchr(at, byte, size - static_cast<std::size_t>(at - bytes)))) != nullptr;
       ++at) {
    const auto i = static_cast<std::size_t>(at - bytes);
    bits[i / 64] |= std::uint64_t{1} << (i % 64);
  }
}

std::uint64_t MarkWordsMemchr(const unsigned char* bytes, std::size_t words,
                              const LineEndBytes& ends, std::uint64_t* bits) {
  const std::size_t size = 64 * words;
  std::fill(bits, bits + words, std::uint64_t{0});
  MarkEach(bytes, size, ends.lf, bits);
  MarkEach(bytes, size, ends.cr, bits);
  if (ends.hasSeparator) {
    std::uint64_t leads[64] = {};
    MarkEach(bytes, size, ends.separator[0], leads);
    for (std::size_t w = 0; w < words; ++w) {
      for (std::uint64_t lead = leads[w]; lead != 0; lead &= lead - 1) {
        const std::size_t i = 64 * w + LowestBit(lead);
        if (bytes[i + 1] == ends.separator[1] && bytes[i + 2] == ends.separator[2]) {
          bits[w] |= std::uint64_t{1} << (i % 64);
        }
      }
    }
  }
  return Summary(bits, words);
}

#if FENMARK_SSE2
// How far ahead the vector passes ask for the bytes they will read next: a book in memory is
// read here for the first time, from memory rather than from a cache, and the processor's own
// look-ahead stops at each page's end. Of 1 to 16 KiB ahead, 4 and 8 KiB paid best
// (BENCHMARKS.md); bytes just read from a file are in the cache already and lose one
// instruction a word.
constexpr std::size_t kPrefetchBytes = 4096;

// A hint only: the address may lie past the bytes, and is never read.
inline void PrefetchAhead(const unsigned char* at) {
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(at) + kPrefetchBytes),
               _MM_HINT_T0);
}

// The vector passes compare a separator's first and last bytes only, which leave few places
// (E2 xx A9 in UTF-8: U+2029 and a handful of rare signs); each is checked here by its middle
// byte. bytes[i + 1] is readable for each bit i of candidates.
std::uint64_t SeparatorsAmong(const unsigned char* bytes, std::uint64_t candidates,
                              const LineEndBytes& ends) {
  std::uint64_t found = 0;
  for (; candidates != 0; candidates &= candidates - 1) {
    const unsigned i = LowestBit(candidates);
    if (bytes[i + 1] == ends.separator[1]) found |= std::uint64_t{1} << i;
  }
  return found;
}

// Sixteen positions a vector, four vectors a word.
std::uint64_t MarkWordsSse2(const unsigned char* bytes, std::size_t words, const LineEndBytes& ends,
                            std::uint64_t* bits) {
  const __m128i lf = _mm_set1_epi8(static_cast<char>(ends.lf));
  const __m128i cr = _mm_set1_epi8(static_cast<char>(ends.cr));
  const __m128i s0 = _mm_set1_epi8(static_cast<char>(ends.separator[0]));
  const __m128i s2 = _mm_set1_epi8(static_cast<char>(ends.separator[2]));
  std::uint64_t summary = 0;
  for (std::size_t w = 0; w < words; ++w) {
    const unsigned char* word = bytes + 64 * w;
    PrefetchAhead(word);
    std::uint64_t marks = 0;
    std::uint64_t separators = 0;
    for (int part = 0; part < 4; ++part) {
      const unsigned char* p = word + 16 * part;
      const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(b0, lf), _mm_cmpeq_epi8(b0, cr));
      marks |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)))
               << (16 * part);
      if (ends.hasSeparator) {
        const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
        const __m128i ends02 = _mm_and_si128(_mm_cmpeq_epi8(b0, s0), _mm_cmpeq_epi8(b2, s2));
        separators |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(ends02)))
                      << (16 * part);
      }
    }
    if (separators != 0) marks |= SeparatorsAmong(word, separators, ends);
    bits[w] = marks;
    summary |= std::uint64_t{marks != 0} << w;
  }
  return summary;
}
#endif

#if FENMARK_AVX2
// As MarkWordsSse2, thirty-two positions a vector; LF and CR found by one table lookup
// (each byte's low four bits pick the one line end it may be) and one comparison, where their
// low four bits differ; the separator's comparisons only where the book has one.
template <bool kSeparator>
__attribute__((target("avx2"))) std::uint64_t MarkWordsAvx2For(const unsigned char* bytes,
                                                               std::size_t words,
                                                               const LineEndBytes& ends,
                                                               std::uint64_t* bits) {
  // A byte from 0x80 up looks up 0, which no such byte is; 0x80 in the other places is no byte
  // below 0x80.
  alignas(32) unsigned char table[32];
  std::fill(table, table + 32, static_cast<unsigned char>(0x80));
  for (int lane = 0; lane < 2; ++lane) {
    table[16 * lane + (ends.lf & 0x0F)] = ends.lf;
    table[16 * lane + (ends.cr & 0x0F)] = ends.cr;
  }
  const __m256i lookup = _mm256_load_si256(reinterpret_cast<const __m256i*>(table));
  const __m256i s0 = _mm256_set1_epi8(static_cast<char>(ends.separator[0]));
  const __m256i s2 = _mm256_set1_epi8(static_cast<char>(ends.separator[2]));
  std::uint64_t summary = 0;
  for (std::size_t w = 0; w < words; ++w) {
    const unsigned char* word = bytes + 64 * w;
    PrefetchAhead(word);
    __m256i b0[2];
    std::uint64_t marks = 0;
    for (int part = 0; part < 2; ++part) {
      b0[part] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(word + 32 * part));
      const __m256i hits = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(lookup, b0[part]), b0[part]);
      marks |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(hits)))
               << (32 * part);
    }
    if (kSeparator) {
      // A separator's first and last bytes together are rare: the word is asked once whether it
      // holds any, and only then where.
      __m256i ends02[2];
      for (int part = 0; part < 2; ++part) {
        const __m256i b2 =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(word + 32 * part + 2));
        ends02[part] = _mm256_and_si256(_mm256_cmpeq_epi8(b0[part], s0), _mm256_cmpeq_epi8(b2, s2));
      }
      const __m256i any = _mm256_or_si256(ends02[0], ends02[1]);
      if (!_mm256_testz_si256(any, any)) {
        const std::uint64_t separators =
            static_cast<unsigned>(_mm256_movemask_epi8(ends02[0])) |
            static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(ends02[1])))
                << 32;
        marks |= SeparatorsAmong(word, separators, ends);
      }
    }
    bits[w] = marks;
    summary |= std::uint64_t{marks != 0} << w;
  }
  return summary;
}

std::uint64_t MarkWordsAvx2(const unsigned char* bytes, std::size_t words, const LineEndBytes& ends,
                            std::uint64_t* bits) {
  // The lookup tells LF from CR by their low four bits, and finds only bytes below 0x80.
  if ((ends.lf & 0x0F) == (ends.cr & 0x0F) || ends.lf >= 0x80 || ends.cr >= 0x80) {
    return MarkWordsSse2(bytes, words, ends, bits);
  }
  return ends.hasSeparator ? MarkWordsAvx2For<true>(bytes, words, ends, bits)
                           : MarkWordsAvx2For<false>(bytes, words, ends, bits);
}

#endif

const LineEndPass kPlain{"plain", MarkWordsPlain};
const LineEndPass kMemchr{"memchr", MarkWordsMemchr};
#if FENMARK_SSE2
const LineEndPass kSse2{"sse2", MarkWordsSse2};
#endif
#if FENMARK_AVX2
const LineEndPass kAvx2{"avx2", MarkWordsAvx2};
#endif

}  // namespace

void MarkLineEnds(const LineEndPass& pass, const unsigned char* bytes, std::size_t size,
                  std::size_t limit, const LineEndBytes& ends, std::uint64_t* bits,
                  std::uint64_t* summary) {
  // The pass over every word whose bytes and the two after them are there, the rest by byte.
  const std::size_t whole = limit >= 2 ? std::min(size, limit - 2) / 64 : 0;
  const std::size_t words = (size + 63) / 64;
  for (std::size_t first = 0; first < words; first += 64) {
    const std::size_t count = std::min<std::size_t>(64, words - first);
    const std::size_t passed = whole > first ? std::min(count, whole - first) : 0;
    std::uint64_t marked =
        passed > 0 ? pass.mark(bytes + 64 * first, passed, ends, bits + first) : 0;
    if (passed < count) {
      const std::size_t at = 64 * (first + passed);
      MarkBytes(bytes + at, std::min(size, 64 * (first + count)) - at, limit - at, ends,
                bits + first + passed);
      marked |= Summary(bits + first + passed, count - passed) << passed;
    }
    summary[first / 64] = marked;
  }
}

void LineEndIndex::Mark(std::uint64_t from) {
  // Stretches start on a multiple of 64 bytes from the base, so that a walk marks each byte once.
  from_ = base_ + (from - base_) / 64 * 64;
  to_ = std::min<std::uint64_t>(end_, from_ + kStretchBytes);
  // A short last stretch leaves the words past it out of the summary.
  std::fill(std::begin(summary_), std::end(summary_), std::uint64_t{0});
  MarkLineEnds(pass_, bytes_ + (from_ - base_), static_cast<std::size_t>(to_ - from_),
               static_cast<std::size_t>(end_ - from_), ends_, bits_.data(), summary_);
}

const LineEndPass& BestLineEndPass() {
  // The list's order is the order of preference.
  static const LineEndPass best = AvailableLineEndPasses().back();
  return best;
}

std::vector<LineEndPass> AvailableLineEndPasses() {
  std::vector<LineEndPass> all{kPlain};
  all.push_back(kMemchr);
#if FENMARK_SSE2
  all.push_back(kSse2);
#endif
#if FENMARK_AVX2
  if (HasAvx2()) all.push_back(kAvx2);
#endif
  return all;
}

}  // namespace fenmark

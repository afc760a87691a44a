// Where a book's line ends lie, found for a stretch of its bytes in one vector pass and kept as
// bits: a scan that walks line by line then finds each line's end in the bits instead of
// searching the bytes again, and the rare line ends (CR, the paragraph separator) cost nothing
// extra. Each pass gives the same bits; the plain one is always built, so that the tests hold
// every faster one against it on the same inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/bytes/bits.h"
#include "core/bytes/byte_search.h"

namespace fenmark {

// The line ends a pass marks: LF, CR (each one byte) and a separator of three bytes or none.
struct LineEndBytes {
  unsigned char lf = '\n';
  unsigned char cr = '\r';
  bool hasSeparator = false;
  unsigned char separator[3] = {};

  // The line ends given as needles, when they have this shape.
  static bool From(const ByteNeedles& needles, LineEndBytes* ends);
};

// Sets bit i of bits[i / 64] for each i in [0, 64 * words) where a line end begins, and clears
// the others; words is at most 64, and each word's 64 bytes are readable with two more after
// them. Returns bit w set for each word w that holds a mark.
using MarkWordsFn = std::uint64_t (*)(const unsigned char* bytes, std::size_t words,
                                      const LineEndBytes& ends, std::uint64_t* bits);

struct LineEndPass {
  const char* name;
  MarkWordsFn mark;
};

// The fastest pass this processor runs.
const LineEndPass& BestLineEndPass();
// Every pass built in and runnable here, the plain one first and the fastest last.
std::vector<LineEndPass> AvailableLineEndPasses();

// Marks bytes[0, size) as the pass does, each line end that begins there and ends within limit
// (limit >= size: bytes[size, limit) are readable and looked at only to finish a separator):
// bits holds (size + 63) / 64 words, summary one bit for each of them.
void MarkLineEnds(const LineEndPass& pass, const unsigned char* bytes, std::size_t size,
                  std::size_t limit, const LineEndBytes& ends, std::uint64_t* bits,
                  std::uint64_t* summary);

// The line ends of bytes that lie at hand, marked a stretch at a time as a walk reaches them.
class LineEndIndex {
 public:
  static constexpr std::size_t kStretchBytes = 16 * 1024;
  static constexpr std::size_t kWords = kStretchBytes / 64;

  explicit LineEndIndex(const LineEndBytes& ends, const LineEndPass& pass = BestLineEndPass())
      : ends_(ends), pass_(pass), bits_(kWords) {}

  // The bytes at hand from now on: book bytes [base, end) at bytes. What was marked is forgotten.
  void Reset(const unsigned char* bytes, std::uint64_t base, std::uint64_t end) {
    bytes_ = bytes;
    base_ = base;
    end_ = end;
    from_ = end;
    to_ = end;
  }

  // The first line end in [from, to), or to; [from, to) lies within the bytes at hand. A
  // separator cut by the end of the bytes at hand is none.
  std::uint64_t Next(std::uint64_t from, std::uint64_t to) {
    while (from < to) {
      if (from < from_ || from >= to_) Mark(from);
      const std::uint64_t stop = to < to_ ? to : to_;
      const std::uint64_t found = FindMarked(from, stop);
      if (found < stop) return found;
      from = stop;
    }
    return to;
  }

 private:
  // Marks the stretch that holds from.
  void Mark(std::uint64_t from);
  // The first marked position in [from, to), or to: in from's word, or in the first word
  // after it that the summary tells holds one.
  std::uint64_t FindMarked(std::uint64_t from, std::uint64_t to) const {
    const std::uint64_t offset = from - from_;
    std::size_t word = static_cast<std::size_t>(offset / 64);
    const std::uint64_t bits = bits_[word] & (~std::uint64_t{0} << (offset % 64));
    if (bits == 0) {
      word = NextMarkedWord(word + 1);
      if (word == kWords) return to;
    }
    const std::uint64_t found = from_ + word * 64 + LowestBit(bits != 0 ? bits : bits_[word]);
    return found < to ? found : to;
  }
  // The first word from word on that holds a mark, or kWords.
  std::size_t NextMarkedWord(std::size_t word) const {
    while (word < kWords) {
      const std::uint64_t marked = summary_[word / 64] & (~std::uint64_t{0} << (word % 64));
      if (marked != 0) return word / 64 * 64 + LowestBit(marked);
      word = (word / 64 + 1) * 64;
    }
    return kWords;
  }
  LineEndBytes ends_;
  const LineEndPass& pass_;
  std::vector<std::uint64_t> bits_;
  // Bit w: whether word w of bits_ holds a mark.
  std::uint64_t summary_[kWords / 64] = {};
  const unsigned char* bytes_ = nullptr;
  std::uint64_t base_ = 0;
  std::uint64_t end_ = 0;
  // The stretch marked: [from_, to_).
  std::uint64_t from_ = 0;
  std::uint64_t to_ = 0;
};

}  // namespace fenmark

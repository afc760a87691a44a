// Searches a book's raw bytes for a few short byte strings at once (line ends, the heading
// marker in the book's encoding), counting line ends on the way where asked: the one pass over
// every byte that the scan cannot avoid.
// Each implementation gives the same answers; the plain one is always built, so that the tests
// hold every faster one against it on the same inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fenmark {

// Up to kMaxNeedles strings of 1 to kMaxNeedleBytes bytes each.
struct ByteNeedles {
  static constexpr std::size_t kMaxNeedles = 4;
  static constexpr std::size_t kMaxNeedleBytes = 3;
  struct Needle {
    unsigned char bytes[kMaxNeedleBytes] = {};
    std::size_t size = 0;
  };
  Needle needles[kMaxNeedles];
  std::size_t count = 0;

  // False when there is no room or the string is empty or too long.
  bool Add(const unsigned char* bytes, std::size_t size);
  // The size of a needle that begins at bytes[at] and ends within size; 0 when none does.
  std::size_t MatchAt(const unsigned char* bytes, std::size_t size, std::size_t at) const {
    for (std::size_t n = 0; n < count; ++n) {
      const Needle& needle = needles[n];
      if (size - at < needle.size) continue;
      std::size_t i = 0;
      while (i < needle.size && bytes[at + i] == needle.bytes[i]) ++i;
      if (i == needle.size) return needle.size;
    }
    return 0;
  }
  bool StartsAt(const unsigned char* bytes, std::size_t size, std::size_t at) const {
    return MatchAt(bytes, size, at) != 0;
  }
};

// The first position in bytes[0, size) where a needle begins and ends within size; size when
// there is none.
using FindNeedleFn = std::size_t (*)(const unsigned char* bytes, std::size_t size,
                                     const ByteNeedles& needles);

// Line ends as decoded text counts them: every LF and every CR, a CR LF pair as one.
struct LineEndTally {
  std::uint64_t lines = 0;
  bool afterCr = false;  // whether the last byte tallied was a CR
};

// As FindNeedleFn, and the line ends of the bytes before the position found are added to tally
// in the same pass (an LF first, after a tallied CR, ends no line). No needle begins with LF or CR.
using FindTallyingFn = std::size_t (*)(const unsigned char* bytes, std::size_t size,
                                       const ByteNeedles& needles, LineEndTally& tally);

struct ByteSearch {
  const char* name;
  FindNeedleFn find;
  FindTallyingFn findTallying;
};

// The plain implementation.
std::size_t FindNeedlePlain(const unsigned char* bytes, std::size_t size,
                            const ByteNeedles& needles);
std::size_t FindTallyingPlain(const unsigned char* bytes, std::size_t size,
                              const ByteNeedles& needles, LineEndTally& tally);

// The fastest implementation this processor runs.
const ByteSearch& BestByteSearch();
// Every implementation built in and runnable here, the plain one first and the fastest last.
std::vector<ByteSearch> AvailableByteSearches();

inline std::size_t FindNeedle(const unsigned char* bytes, std::size_t size,
                              const ByteNeedles& needles) {
  return BestByteSearch().find(bytes, size, needles);
}
inline std::size_t FindTallying(const unsigned char* bytes, std::size_t size,
                                const ByteNeedles& needles, LineEndTally& tally) {
  return BestByteSearch().findTallying(bytes, size, needles, tally);
}

}  // namespace fenmark

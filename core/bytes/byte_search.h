// Searches a book's raw bytes for a few short byte strings at once (line ends, the heading
// marker in the book's encoding): the one pass over every byte that the scan cannot avoid.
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
  std::size_t MatchAt(const unsigned char* bytes, std::size_t size, std::size_t at) const;
  bool StartsAt(const unsigned char* bytes, std::size_t size, std::size_t at) const {
    return MatchAt(bytes, size, at) != 0;
  }
};

// The first position in bytes[0, size) where a needle begins and ends within size; size when
// there is none.
using FindNeedleFn = std::size_t (*)(const unsigned char* bytes, std::size_t size,
                                     const ByteNeedles& needles);

// How many bytes of bytes[0, size) are byte.
using CountByteFn = std::size_t (*)(const unsigned char* bytes, std::size_t size,
                                    unsigned char byte);

struct ByteSearch {
  const char* name;
  FindNeedleFn find;
  CountByteFn count;
};

// The plain implementation.
std::size_t FindNeedlePlain(const unsigned char* bytes, std::size_t size,
                            const ByteNeedles& needles);
std::size_t CountBytePlain(const unsigned char* bytes, std::size_t size, unsigned char byte);

// The fastest implementation this processor runs.
const ByteSearch& BestByteSearch();
// Every implementation built in and runnable here, the plain one first.
std::vector<ByteSearch> AvailableByteSearches();

inline std::size_t FindNeedle(const unsigned char* bytes, std::size_t size,
                              const ByteNeedles& needles) {
  return BestByteSearch().find(bytes, size, needles);
}
inline std::size_t CountByte(const unsigned char* bytes, std::size_t size, unsigned char byte) {
  return BestByteSearch().count(bytes, size, byte);
}

}  // namespace fenmark

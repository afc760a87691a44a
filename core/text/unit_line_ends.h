// Where the line ends of decoded text lie: every LF, CR and U+2029 unit of a block, found by one
// pass over it, for the scan that walks a book's decoded blocks line by line (UTF-16 books). Each
// pass gives the same ends; the plain one is always built, so that the tests hold every faster
// one against it on the same inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fenmark {

// Appends to ends the index of every LF, CR and U+2029 in units[0, length), in order.
using FindUnitLineEndsFn = void (*)(const char16_t* units, std::size_t length,
                                    std::vector<std::uint32_t>* ends);

struct UnitLineEndPass {
  const char* name;
  FindUnitLineEndsFn find;
};

// A line end of decoded text: its first unit, and the next line's first (two on after CR LF).
struct UnitLineEnd {
  std::size_t at;
  std::size_t next;
};
// Every line end of units[0, length), CR LF as one, as pass finds them; a line is the text
// between two. found is the pass's scratch, a buffer the caller keeps from block to block.
void FindLineEnds(const UnitLineEndPass& pass, const char16_t* units, std::size_t length,
                  std::vector<std::uint32_t>* found, std::vector<UnitLineEnd>* ends);

// The fastest pass this processor runs.
const UnitLineEndPass& BestUnitLineEndPass();
// Every pass built in and runnable here, the plain one first and the fastest last.
std::vector<UnitLineEndPass> AvailableUnitLineEndPasses();

}  // namespace fenmark

// Tells a book's encoding from its first 64 KB, for the modern API. Pure and reentrant.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fenmark {

enum class BookEncoding : int {
  kUtf8 = 0,
  kUtf16BigEndian = 1,
  kUtf16LittleEndian = 2,
  kGbk = 3,
  kBig5 = 4,
  kNone = 5  // none of these: another code page, or no text at all
};

inline constexpr std::size_t kBookSampleBytes = 64 * 1024;

struct BookDetection {
  BookEncoding encoding;
  std::uint32_t bomBytes;  // 0, 2 or 3: the text starts there
};

// sample: the first min(size of the book, kBookSampleBytes) bytes; whole: the sample is the whole
// book, so a character cut at its end is an error rather than the sample's edge.
BookDetection DetectBookEncoding(const unsigned char* sample, std::size_t size, bool whole);

}  // namespace fenmark

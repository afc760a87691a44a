// GBK against Big5: which code page reads a sample as Chinese text.
#pragma once

#include <cstddef>

namespace fenmark::detect {

enum class HanCodePage { kGbk, kBig5, kNeither };

// Whether Big5 reads the sample better than GBK, by decoding it with both tables and weighing the
// common characters each finds against its unlisted pairs and private-use characters. GBK wins a
// tie; a lead byte at the end counts only when the sample is the whole text. kNeither when the
// better one reads 48 characters or more outside ASCII but fewer than one in four of them among
// the common ones: Chinese text read with either table is far above that, Shift-JIS, EUC-KR,
// Latin-1 text and text in the other of the two far below.
HanCodePage ReadHanCodePage(const unsigned char* sample, std::size_t size, bool whole);

// What reading a sample in code page 936 or 950 finds.
struct CodePageFit {
  std::size_t pairs = 0;   // double-byte characters
  std::size_t common = 0;  // common characters
  std::size_t wrong = 0;   // unlisted pairs, stray bytes and private-use characters
  bool operator==(const CodePageFit& o) const {
    return pairs == o.pairs && common == o.common && wrong == o.wrong;
  }
};
// The sample read character by character; a lead byte at the end counts as wrong only when the
// sample is the whole text. The plain reading, beside the one ReadHanCodePage uses (by words).
CodePageFit FitCodePagePlain(unsigned codePage, const unsigned char* sample, std::size_t size,
                             bool whole);
// The same, each step one look at a table of the two bytes it starts at.
CodePageFit FitCodePageByWords(unsigned codePage, const unsigned char* sample, std::size_t size,
                               bool whole);

}  // namespace fenmark::detect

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

}  // namespace fenmark::detect

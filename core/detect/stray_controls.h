// Control bytes that text holds only now and then, counted over a sample: the sign of a file that
// is no text at all. The plain count is always built, so that the tests hold the vector one
// against it.
#pragma once

#include <cstddef>

namespace fenmark::detect {

// Control bytes other than TAB, LF, FF, CR, ^Z (an old end-of-file mark) and ESC: text holds a
// stray one now and then; images, archives and programs hold them everywhere. A zero byte is not
// counted: books that lost characters carry runs of them, and they are read as U+0000.
inline bool IsStrayControl(unsigned char byte) {
  return byte != 0 && byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\f' && byte != '\r' &&
         byte != 0x1A && byte != 0x1B;
}

std::size_t CountStrayControlsPlain(const unsigned char* bytes, std::size_t size);
// As the plain count, sixteen bytes at a time where the processor has vectors.
std::size_t CountStrayControls(const unsigned char* bytes, std::size_t size);

}  // namespace fenmark::detect

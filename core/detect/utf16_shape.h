// UTF-16 without a byte-order mark, told from the shapes of its units.
#pragma once

#include <cstddef>

namespace fenmark::detect {

enum class Utf16Order { kNone, kLittleEndian, kBigEndian };

// The byte order in which nearly every unit of the sample is a character a Chinese book uses,
// with enough units that no pair of ASCII bytes could form, and, in a sample of 256 units or
// more, some below U+0100 (a line end at least); kNone when neither order reads so.
Utf16Order GuessUtf16Order(const unsigned char* sample, std::size_t size, bool whole);

}  // namespace fenmark::detect

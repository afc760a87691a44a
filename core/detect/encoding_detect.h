// The legacy list's detector: the encoding from the first 100 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/read/byte_source.h"

namespace fenmark {

enum class TextEncoding : int { Utf8 = 0, Utf16BigEndian = 1, Utf16LittleEndian = 2, Ansi = 3 };

inline constexpr std::size_t kSampleBytes = 100;

struct TextDetection {
  TextEncoding encoding = TextEncoding::Ansi;
  bool big5 = false;        // ANSI text whose pairs count as Big5 rather than the system's
  bool withoutBom = false;  // a Unicode result inferred from the content, not a byte-order mark
};

// Reads the first 100 bytes of a book of more than 100 bytes; a smaller one, or one whose
// sample cannot be read, is ANSI.
TextDetection DetectTextEncoding(ByteSource& book);

// Where the text starts: past a byte-order mark that the detection read.
std::uint64_t TextStart(const TextDetection& detection);

// Bytes in each of the two UTF-8 windows the detection tries.
inline constexpr std::size_t kUtf8WindowBytes = 12;

// Well-formed UTF-8 by lead-byte pattern, holding at least one byte of 0x80 or above; looks only
// at the bytes before the first zero. A sample of kUtf8WindowBytes may end inside a sequence
// whose lead announces two to four bytes: the window cut it.
bool IsUtf8Sample(const unsigned char* sample);

// Whether the double-byte pairs of a zero-free 100-byte sample count as Big5 rather than GBK.
bool LooksLikeBig5(const unsigned char* sample);

}  // namespace fenmark

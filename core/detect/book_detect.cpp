#include "core/detect/book_detect.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/detect/han_codepage.h"
#include "core/detect/stray_controls.h"
#include "core/detect/utf16_shape.h"

namespace fenmark {
namespace {

struct Utf8Tally {
  std::size_t sequences = 0;  // well-formed multibyte sequences
  std::size_t errors = 0;     // ill-formed sequences
};

// The length of the sequence that lead starts and the range of its second byte, after Unicode's
// table of well-formed UTF-8 (no overlong forms, surrogates or units past U+10FFFF); 0 when lead
// starts none.
struct Utf8Lead {
  std::size_t length;
  unsigned char secondFirst;
  unsigned char secondLast;
};

Utf8Lead LeadOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// Books pasted together from web pages now and then carry a stray byte; GBK or Big5 text read as
// UTF-8 fails at nearly every other character.
constexpr std::size_t kSequencesPerForgivenError = 128;

bool IsAscii8(const unsigned char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return (word & 0x8080808080808080u) == 0;
}

// Stops once the errors are more than the rest of the sample could forgive.
Utf8Tally CountUtf8(const unsigned char* sample, std::size_t size, bool whole) {
  Utf8Tally t;
  std::size_t i = 0;
  while (i < size) {
    if (size - i >= 8 && IsAscii8(sample + i)) {
      i += 8;
      continue;
    }
    const unsigned char lead = sample[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The commonest sequence of Chinese text, three bytes whose lead (E1-EC, EE, EF) lets its
    // second byte be any continuation byte, told without the table's look.
    if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && size - i >= 3 &&
        (sample[i + 1] & 0xC0) == 0x80 && (sample[i + 2] & 0xC0) == 0x80) {
      ++t.sequences;
      i += 3;
      continue;
    }
    const Utf8Lead shape = LeadOf(lead);
    std::size_t k = 1;
    for (; k < shape.length && i + k < size; ++k) {
      const unsigned char b = sample[i + k];
      const unsigned char first = k == 1 ? shape.secondFirst : 0x80;
      const unsigned char last = k == 1 ? shape.secondLast : 0xBF;
      if (b < first || b > last) break;
    }
    i += k;
    if (shape.length != 0 && k == shape.length) {
      ++t.sequences;
    } else if (shape.length == 0 || i < size || whole) {
      // A sequence cut by the end of a sample that goes on is no error.
      ++t.errors;
      if (t.errors * kSequencesPerForgivenError > t.sequences + (size - i) / 2) break;
    }
  }
  return t;
}

bool ReadsAsUtf8(const Utf8Tally& t) {
  return t.errors * kSequencesPerForgivenError <= t.sequences;
}

constexpr std::size_t kBytesPerForgivenControl = 64;

bool HoldsBinary(const unsigned char* sample, std::size_t size) {
  return detect::CountStrayControls(sample, size) * kBytesPerForgivenControl > size;
}

}  // namespace

BookDetection DetectBookEncoding(const unsigned char* sample, std::size_t size, bool whole) {
  if (size >= 3 && sample[0] == 0xEF && sample[1] == 0xBB && sample[2] == 0xBF) {
    return {BookEncoding::kUtf8, 3};
  }
  if (size >= 2 && sample[0] == 0xFF && sample[1] == 0xFE) {
    return {BookEncoding::kUtf16LittleEndian, 2};
  }
  if (size >= 2 && sample[0] == 0xFE && sample[1] == 0xFF) {
    return {BookEncoding::kUtf16BigEndian, 2};
  }

  // UTF-16 first: its ASCII units are valid UTF-8, zero bytes and all.
  switch (detect::GuessUtf16Order(sample, size, whole)) {
    case detect::Utf16Order::kLittleEndian:
      return {BookEncoding::kUtf16LittleEndian, 0};
    case detect::Utf16Order::kBigEndian:
      return {BookEncoding::kUtf16BigEndian, 0};
    case detect::Utf16Order::kNone:
      break;
  }

  const Utf8Tally utf8 = CountUtf8(sample, size, whole);
  if (ReadsAsUtf8(utf8)) return {BookEncoding::kUtf8, 0};  // pure ASCII too
  if (HoldsBinary(sample, size)) return {BookEncoding::kNone, 0};
  switch (detect::ReadHanCodePage(sample, size, whole)) {
    case detect::HanCodePage::kGbk:
      return {BookEncoding::kGbk, 0};
    case detect::HanCodePage::kBig5:
      return {BookEncoding::kBig5, 0};
    case detect::HanCodePage::kNeither:
      break;
  }
  return {BookEncoding::kNone, 0};
}

}  // namespace fenmark

#include "core/detect/encoding_detect.h"

#include <cstring>

namespace fenmark {

namespace {

constexpr int kLongestUtf8Sequence = 4;
// A second-chance window must leave this many sample bytes from its first byte on.
constexpr std::size_t kWindowRoom = 13;
constexpr int kBig5StopCount = 5;
// Once the multibyte part has begun, plain text from this index on ends the UTF-8 test:
// the rest of the window says nothing more.
constexpr std::size_t kPlainTextFrom = 6;
constexpr unsigned char kPlainTextBelow = 0x7A;

int LeadingOnes(unsigned char b) {
  int k = 0;
  while (k < 8 && (b & (0x80u >> k)) != 0) ++k;
  return k;
}

bool InRange(unsigned char b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; }

}  // namespace

bool IsUtf8Sample(const unsigned char* sample) {
  const std::size_t n = std::strlen(reinterpret_cast<const char*>(sample));
  if (n == 0) return false;
  int pending = 0;
  int leadLength = 0;  // bytes the last lead announced
  bool seenHigh = false;
  std::size_t i = 0;
  for (; i < n; ++i) {
    const unsigned char b = sample[i];
    if (b >= 0x80) {
      seenHigh = true;
    } else if (seenHigh && i >= kPlainTextFrom && b < kPlainTextBelow) {
      break;
    }
    if (pending > 0) {
      if ((b & 0xC0) != 0x80) return false;
      --pending;
      continue;
    }
    if (b < 0x80) continue;
    leadLength = LeadingOnes(b);
    if (leadLength == 1) return false;
    pending = leadLength - 1;
  }
  // A full window that ends inside a sequence of up to four bytes was cut by the window, not by
  // the text: the book's next bytes finish it.
  const bool cutByWindow =
      i == kUtf8WindowBytes && n == kUtf8WindowBytes && leadLength <= kLongestUtf8Sequence;
  return seenHigh && (pending == 0 || cutByWindow);
}

bool LooksLikeBig5(const unsigned char* sample) {
  int g = 0;  // pairs typical of GBK
  int b = 0;  // pairs typical of Big5
  int p = 0;  // Big5 punctuation pairs
  std::size_t pos = 0;
  while (pos + 1 < kSampleBytes && g < kBig5StopCount && b < kBig5StopCount) {
    const unsigned char lead = sample[pos];
    if (lead < 0x80) {
      ++pos;
      continue;
    }
    const unsigned char trail = sample[pos + 1];
    if (InRange(lead, 0xA1, 0xA9) && InRange(trail, 0x40, 0x5C)) ++p;
    if (InRange(lead, 0xC6, 0xD7)) {
      ++g;
    } else if (InRange(lead, 0xA4, 0xA9)) {
      ++b;
    } else if (InRange(lead, 0xAA, 0xAF)) {
      if (InRange(trail, 0xA1, 0xFE)) return true;
      ++b;
    }
    pos += 2;
  }
  // No evidence either way is no evidence for Big5: a GBK book that opens with plain text.
  if (g == 0 && b == 0) return p > 0;
  if (g <= b) return true;
  return p > g;
}

TextDetection DetectTextEncoding(ByteSource& book) {
  TextDetection result;
  if (book.Size() <= kSampleBytes) return result;

  // One spare zero byte keeps the sample a terminated string.
  unsigned char sample[kSampleBytes + 1] = {};
  if (!book.ReadAt(0, sample, kSampleBytes)) return result;

  if (sample[0] == 0xEF && sample[1] == 0xBB && sample[2] == 0xBF) {
    result.encoding = TextEncoding::Utf8;
    return result;
  }
  if (sample[0] == 0xFE && sample[1] == 0xFF) {
    result.encoding = TextEncoding::Utf16BigEndian;
    return result;
  }
  if (sample[0] == 0xFF && sample[1] == 0xFE) {
    result.encoding = TextEncoding::Utf16LittleEndian;
    return result;
  }

  const void* zero = std::memchr(sample, 0, kSampleBytes);
  if (zero != nullptr) {
    result.withoutBom = true;
    const auto z = static_cast<const unsigned char*>(zero) - sample;
    result.encoding = z % 2 == 0 ? TextEncoding::Utf16BigEndian : TextEncoding::Utf16LittleEndian;
    return result;
  }

  unsigned char high[kUtf8WindowBytes + 1] = {};
  std::size_t highCount = 0;
  for (std::size_t i = 0; i < kSampleBytes && highCount < kUtf8WindowBytes; ++i) {
    if (sample[i] >= 0x80) high[highCount++] = sample[i];
  }
  if (IsUtf8Sample(high)) {
    result.withoutBom = true;
    result.encoding = TextEncoding::Utf8;
    return result;
  }

  result.big5 = LooksLikeBig5(sample);

  // Text whose first high byte is a stray 0x80 gets a second look after the first line break.
  const void* lineFeed = std::memchr(sample, 0x0A, kSampleBytes);
  if (lineFeed != nullptr && high[0] <= 0x80) {
    std::size_t start =
        static_cast<std::size_t>(static_cast<const unsigned char*>(lineFeed) - sample);
    while (start < kSampleBytes && sample[start] < 0x81) ++start;
    if (start < kSampleBytes && kSampleBytes - start >= kWindowRoom) {
      unsigned char window[kUtf8WindowBytes + 1] = {};
      std::memcpy(window, sample + start, kUtf8WindowBytes);
      if (IsUtf8Sample(window)) {
        result.withoutBom = true;
        result.encoding = TextEncoding::Utf8;
      }
    }
  }
  return result;
}

std::uint64_t TextStart(const TextDetection& detection) {
  if (detection.withoutBom) return 0;
  switch (detection.encoding) {
    case TextEncoding::Utf8:
      return 3;
    case TextEncoding::Utf16BigEndian:
    case TextEncoding::Utf16LittleEndian:
      return 2;
    default:
      return 0;
  }
}

}  // namespace fenmark

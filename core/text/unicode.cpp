#include "core/text/unicode.h"

#include <cstdint>
#include <cstring>

#include "core/sse2.h"

namespace fenmark {

std::size_t FindCodeUnit(const char16_t* text, std::size_t length, char16_t ch) {
  std::size_t at = 0;
#if FENMARK_SSE2
  // Thirty-two units a step, then eight; a step that holds ch is searched again one unit at a
  // time.
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(ch));
  auto hitsAt = [&](std::size_t from) {
    return _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from)), wanted);
  };
  for (; length - at >= 32; at += 32) {
    const __m128i hits = _mm_or_si128(_mm_or_si128(hitsAt(at), hitsAt(at + 8)),
                                      _mm_or_si128(hitsAt(at + 16), hitsAt(at + 24)));
    if (_mm_movemask_epi8(hits) != 0) break;
  }
  for (; length - at >= 8; at += 8) {
    if (_mm_movemask_epi8(hitsAt(at)) != 0) break;
  }
#else
  // Four units a step: a 16-bit lane of zero in text ^ ch, in either byte order.
  const std::uint64_t spread = 0x0001000100010001u * ch;
  for (; length - at >= 4; at += 4) {
    std::uint64_t word;
    std::memcpy(&word, text + at, sizeof word);
    word ^= spread;
    if (((word - 0x0001000100010001u) & ~word & 0x8000800080008000u) != 0) break;
  }
#endif
  while (at < length && text[at] != ch) ++at;
  return at;
}

void AppendUtf8(std::u16string_view text, std::string& out) {
  // Written into room made once (three bytes at most a unit; a surrogate pair's four are two
  // units'), not appended byte by byte: every heading of a scan goes through here.
  const std::size_t start = out.size();
  out.resize(start + 3 * text.size());
  char* const first = &out[0] + start;
  char* to = first;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c < 0x80) {
      *to++ = static_cast<char>(c);
      continue;
    }
    // Three bytes and no surrogate: the ideographs and their punctuation, most of every heading.
    if (c >= 0x800 && c - 0xD800 >= 0x800) {
      to[0] = static_cast<char>(0xE0 | (c >> 12));
      to[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      to[2] = static_cast<char>(0x80 | (c & 0x3F));
      to += 3;
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x800) {
      *to++ = static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      *to++ = static_cast<char>(0xE0 | (c >> 12));
      *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      *to++ = static_cast<char>(0xF0 | (c >> 18));
      *to++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    *to++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  out.resize(start + static_cast<std::size_t>(to - first));
}

}  // namespace fenmark

// The few operations on UTF-16 text that the stages share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fenmark {

// Where lines end: LF, CR (a CR LF is one line end) and U+2029.
inline bool IsLineEndUnit(char16_t ch) { return ch == u'\n' || ch == u'\r' || ch == u'\u2029'; }

// Trimming's white space: 09-0D, 20, A0 below U+0100; the Unicode White_Space set above. Inline:
// every line's ends ask.
inline bool IsTrimSpace(char16_t ch) {
  if (ch < 0x100) return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0xA0;
  return ch == 0x1680 || (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 ||
         ch == 0x202F || ch == 0x205F || ch == 0x3000;
}

// The text without its leading and trailing white space.
inline std::u16string_view TrimView(std::u16string_view s) {
  std::size_t last = s.size();
  while (last > 0 && IsTrimSpace(s[last - 1])) --last;
  std::size_t first = 0;
  while (first < last && IsTrimSpace(s[first])) ++first;
  return s.substr(first, last - first);
}

// Index of the first ch in text[0, length), or length when there is none. Several units at a
// time: the marker search runs over every unit of a book.
std::size_t FindCodeUnit(const char16_t* text, std::size_t length, char16_t ch);

// Appends text as UTF-8; a lone surrogate becomes U+FFFD.
void AppendUtf8(std::u16string_view text, std::string& out);

}  // namespace fenmark

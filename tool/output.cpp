/*
 * Builds each heading as one finished string, a text line, a TSV row or a JSON object. Titles and
 * paths go through Escaped, which has WellFormed repair the UTF-8 first and then escapes control
 * characters, so a tab or line end inside a title cannot break a column or row.
 */
#include "tool/output.h"

#include <algorithm>
#include <cstdio>

#include "core/codecs/codepages.h"
#include "core/text/unicode.h"

namespace fenmark::tool {
namespace {

constexpr unsigned kUtf8 = 65001;

const char* LevelName(fenmark_level level) {
  // There is no default, so compilers can warn when a level is added; a value outside the enum is
  // named like a chapter.
  switch (level) {
    case FENMARK_VOLUME:
      return "volume";
    case FENMARK_PART:
      return "part";
    case FENMARK_SECTION:
      return "section";
    case FENMARK_CHAPTER:
      break;
  }
  return "chapter";
}

// text with each ill-formed UTF-8 subpart as U+FFFD.
std::string WellFormed(const std::string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  // ASCII is already valid UTF-8 and needs no decoding; empty text returns here too.
  if (std::all_of(bytes, bytes + text.size(), [](unsigned char c) { return c < 0x80; })) {
    return text;
  }
  // UTF-8 never gives more UTF-16 units than it has bytes: 第 is three bytes and one unit, a
  // character beyond U+FFFF four bytes and two units.
  std::u16string units(text.size(), u'\0');
  std::size_t count = 0;
  // A character cut at the end is one more U+FFFD; a cut sequence is at most three bytes.
  std::size_t whole = text.size();
  // Drops a byte from the end until the rest decodes. For the letter a followed by E7 AC, the
  // start of 第, lengths 3 and 2 fail and 1 succeeds, giving a and one U+FFFD.
  while (!codepages::DecodeBlock(kUtf8, bytes, whole, units.data(), &count, nullptr)) {
    count = 0;
    if (whole == 0) break;
    --whole;
  }
  std::string out;
  AppendUtf8(std::u16string_view(units.data(), count), out);
  if (whole < text.size()) out += "\xEF\xBF\xBD";
  return out;
}

}  // namespace

const char* EncodingName(fenmark_encoding encoding) {
  switch (encoding) {
    case FENMARK_UTF8:
      return "utf-8";
    case FENMARK_UTF16BE:
      return "utf-16be";
    case FENMARK_UTF16LE:
      return "utf-16le";
    case FENMARK_GBK:
      return "gbk";
    case FENMARK_BIG5:
      return "big5";
  }
  return "unknown";
}

std::string Escaped(const std::string& text, bool json) {
  const std::string utf8 = WellFormed(text);
  std::string out;
  out.reserve(utf8.size());
  for (const char ch : utf8) {
    // Plain char may be signed, and the bytes of 第 would then be negative and pass for control
    // characters. As unsigned they are 0x80 or more and are copied unchanged.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      // Escaped in every format, so that a real tab (\t) differs from a backslash and a t (\\t).
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += json ? "\\\"" : "\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(c));
          out += hex;
        } else {
          out += ch;
        }
    }
  }
  return out;
}

std::string JsonString(const std::string& text) { return "\"" + Escaped(text, true) + "\""; }

std::string TextLine(const fenmark_heading& heading) {
  std::string path;
  for (const char* piece : {heading.volume, heading.part, heading.text}) {
    // An empty volume or part is left out along with its separator. The pieces must not be null,
    // since their first character is read.
    if (piece[0] == '\0') continue;
    if (!path.empty()) path += " / ";
    path += Escaped(piece);
  }
  return std::to_string(heading.offset) + "\t" + std::to_string(heading.line) + "\t" +
         LevelName(heading.level) + "\t" + path + "\n";
}

// The columns must stay in the order TsvLine writes them.
std::string TsvHeader() { return "offset\tlength\tline\tlevel\tvolume\tpart\ttext\n"; }

// An empty volume or part keeps its empty column, so each row has seven.
std::string TsvLine(const fenmark_heading& heading) {
  return std::to_string(heading.offset) + "\t" + std::to_string(heading.length) + "\t" +
         std::to_string(heading.line) + "\t" + LevelName(heading.level) + "\t" +
         Escaped(heading.volume) + "\t" + Escaped(heading.part) + "\t" + Escaped(heading.text) +
         "\n";
}

// A null book leaves the key out. encoding is inserted unescaped, so it must be a plain name such
// as EncodingName returns.
std::string JsonObject(const fenmark_heading& heading, const char* encoding,
                       const std::string* book) {
  std::string out = "{";
  if (book != nullptr) out += "\"book\": " + JsonString(*book) + ", ";
  out += "\"offset\": " + std::to_string(heading.offset) +
         ", \"length\": " + std::to_string(heading.length) +
         ", \"line\": " + std::to_string(heading.line) + ", \"level\": \"" +
         LevelName(heading.level) + "\", \"volume\": " + JsonString(heading.volume) +
         ", \"part\": " + JsonString(heading.part) + ", \"text\": " + JsonString(heading.text) +
         ", \"encoding\": \"" + encoding + "\"}";
  return out;
}

}  // namespace fenmark::tool

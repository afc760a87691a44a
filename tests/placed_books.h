// Small made-up books with headings put at chosen byte offsets: a heading's line start, its 第 or
// its line end lands exactly on a given byte (around the places where a scan cuts its reads), in
// every encoding the library reads, with every kind of line end. Each book knows every heading it
// holds, with the offset, length and line a scan must give: compare any scan's headings with
// PlaceHeadings(plan)->headings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fenmark.h"
#include "tests/test_support.h"

namespace fenmark::test {

enum class TextEncoding {
  kUtf8,
  kUtf8Bom,
  kUtf16Le,
  kUtf16LeBom,
  kUtf16Be,
  kUtf16BeBom,
  kGbk,
  kBig5
};
inline constexpr TextEncoding kTextEncodings[] = {TextEncoding::kUtf8,    TextEncoding::kUtf8Bom,
                                                  TextEncoding::kUtf16Le, TextEncoding::kUtf16LeBom,
                                                  TextEncoding::kUtf16Be, TextEncoding::kUtf16BeBom,
                                                  TextEncoding::kGbk,     TextEncoding::kBig5};

const char* Name(TextEncoding encoding);
// What a scan reports for a book in this encoding.
fenmark_encoding Detected(TextEncoding encoding);
std::string ByteOrderMark(TextEncoding encoding);
// Bytes of the smallest character: every offset a heading can start at is a multiple of it.
std::size_t UnitBytes(TextEncoding encoding);
// The text's bytes, without a byte-order mark, through the library's own converters. Throws when
// a character has no encoding there, so that no book quietly holds a '?'.
std::string EncodeText(std::u16string_view text, TextEncoding encoding);

enum class LineEnd { kLf, kCrLf, kCr, kParagraph };
inline constexpr LineEnd kLineEnds[] = {LineEnd::kLf, LineEnd::kCrLf, LineEnd::kCr,
                                        LineEnd::kParagraph};
const char* Name(LineEnd end);
std::u16string_view LineEndText(LineEnd end);
// GBK and Big5 have no U+2029.
bool CanEnd(TextEncoding encoding, LineEnd end);

// The headings put at the chosen offsets. The book's other headings are of the same scheme.
enum class HeadingKind {
  kChapter,        // 第十二章 山水, in a book of them
  kVolume,         // 第二卷 山水, among 第 chapters
  kIndented,       // 　　第十二章 山水 (U+3000), in a book of them
  kSpaceIndented,  // two ASCII spaces before 第, which the legacy rule takes too
  kNumbered,       // 12.山水, in a book numbered so
  kPrologue,       // 楔子 after a long opening, then 番外一 山水 … among 第 chapters
  kSharedLine,     // 第十二章 山水　　他在山中…, its first paragraph on its line
  kLongLine        // the same with a first paragraph longer than two blocks
};
// The kinds whose lines are short enough to stand at every boundary of one book.
inline constexpr HeadingKind kHeadingKinds[] = {
    HeadingKind::kChapter,       HeadingKind::kVolume,   HeadingKind::kIndented,
    HeadingKind::kSpaceIndented, HeadingKind::kNumbered, HeadingKind::kPrologue,
    HeadingKind::kSharedLine};
const char* Name(HeadingKind kind);
// The white space before a heading's text on its line.
std::u16string_view Indent(HeadingKind kind);

// Which byte of a placed heading falls on its target.
enum class Anchor {
  kLineStart,  // the first byte of its line
  kText,       // the first byte of its text: its 第, or its number or word
  kLineEnd     // the first byte of its line end
};
inline constexpr Anchor kAnchors[] = {Anchor::kLineStart, Anchor::kText, Anchor::kLineEnd};
const char* Name(Anchor anchor);

// Where a scan's reads are cut, as file offsets: the ends of the first two 10240-byte blocks
// (blocks start at the text, past a byte-order mark), the end of the 64 KiB sample the encoding is
// told from, and the end of the first read (64 KiB and a block, from the text's start).
std::vector<std::uint64_t> ReadBoundaries(TextEncoding encoding);
// The end of the text's first 512 KiB, from which the extended rules decide a book's scheme, and
// the end of the head the scan keeps in memory for its second pass (a block further).
std::vector<std::uint64_t> SampleBoundaries(TextEncoding encoding);

struct BookPlan {
  HeadingKind kind = HeadingKind::kChapter;
  TextEncoding encoding = TextEncoding::kUtf8;
  LineEnd lineEnd = LineEnd::kLf;
  Anchor anchor = Anchor::kText;
  // Ascending; each a few KB past the one before (and a long line further).
  std::vector<std::uint64_t> targets;
  // Bytes of no character in the body text, each decoded as one unit from other than its usual
  // bytes: ill-formed UTF-8, a GBK or Big5 byte that starts no pair. Not in UTF-16, nor in UTF-8
  // without a byte-order mark (ill-formed, it is told as another encoding).
  bool strayBytes = false;
  // The book ends with the last placed heading's line, with no line end after it.
  bool endsInHeading = false;
};

struct BookHeading {
  ApiHeading heading;  // as the extended rules give it (length: to the line's end)
  // The legacy rule takes it wherever it stands: a 第 after a line feed, U+2029 or a space. (It may
  // take others too: a 第 that begins a block after a lone CR.)
  bool legacy = false;
  bool placed = false;  // put at one of the plan's targets
};

struct PlacedBook {
  std::string bytes;
  std::vector<BookHeading> headings;  // every heading of the book, in order
};

// Nothing when a target cannot be reached: not a multiple of UnitBytes, or too close to the one
// before it.
std::optional<PlacedBook> PlaceHeadings(const BookPlan& plan);

}  // namespace fenmark::test

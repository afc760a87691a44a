// What goes into the EPUB: its documents in reading order, each a stretch of the book's bytes,
// and the facts its package documents state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fenmark::epub {

// No heading level: front matter, or a numbered part of a book without headings.
inline constexpr int kNoLevel = -1;

struct Chapter {
  std::uint64_t start = 0;  // the heading's first byte, or a line's
  std::uint64_t end = 0;
  std::string label;       // UTF-8: the navigation entry and the document's title
  std::u16string heading;  // the heading's text as the scan gave it; empty without a heading
  int level = kNoLevel;    // 0 volume, 1 part, 2 chapter, 3 section
  std::string file;        // its name in the archive, under OEBPS/
};

struct BookFacts {
  std::string title;     // UTF-8
  std::string creator;   // UTF-8; empty when the book names none
  std::string language;  // a BCP 47 tag
  std::string identifier;
  std::string modified;  // the time of writing, CCYY-MM-DDThh:mm:ssZ
};

}  // namespace fenmark::epub

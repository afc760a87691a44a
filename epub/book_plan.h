// What goes into the EPUB (and what the reader page shows chapter by chapter): its documents in
// reading order, each a stretch of the book's bytes, and the facts its package documents state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/book_open.h"
#include "core/read/byte_source.h"
#include "fenmark.h"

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

struct ScannedHeading {
  std::uint64_t offset = 0;
  int level = 0;
  std::string text;  // UTF-8
};

// UTF-8 text (a heading's, valid) as UTF-16.
std::u16string Utf16(const std::string& utf8);

// A heading callback that appends to the std::vector<ScannedHeading> at user.
int FENMARK_CDECL CollectHeading(const fenmark_heading* heading, void* user);

struct BookPlan {
  api::BookFormat format;
  BookFacts facts;  // all but modified
  std::vector<Chapter> chapters;
  bool numberedParts = false;  // the book has no headings: its chapters are numbered parts
};

// The chapters from the scan's headings: the text before the first heading when it holds any
// paragraph, then one per heading; without headings, numbered parts. name: the book's file name
// for the title. FENMARK_OK, or FENMARK_E_READ on a failed read.
int PlanBook(ByteSource& book, const std::vector<ScannedHeading>& headings, const std::string& name,
             BookPlan* plan);

}  // namespace fenmark::epub

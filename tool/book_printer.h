// One book's output in the format asked for, piece by piece as its headings are found, and what
// goes around and between the books of a run.
#pragma once

#include <cstdint>
#include <string>

#include "fenmark.h"

namespace fenmark::tool {

enum class Format { kText, kJson, kJsonl, kTsv };

class BookPrinter {
 public:
  // many: the run prints several books (each then named in the output).
  BookPrinter(Format format, bool many, const std::string& book)
      : format_(format), many_(many), book_(book) {}

  // encoding: as the library's summary has it from before the first heading.
  std::string Begin(fenmark_encoding encoding);
  std::string Heading(const fenmark_heading& heading);
  std::string End() const;

  // Before the first book, before each further book that prints anything, and after the last.
  static std::string RunStart(Format format, bool many);
  static std::string FirstBook(Format format, bool many);
  static std::string BetweenBooks(Format format, bool many);
  static std::string RunEnd(Format format, bool many);

 private:
  Format format_;
  bool many_;
  const std::string& book_;
  const char* encoding_ = "unknown";
  std::uint64_t headings_ = 0;
};

}  // namespace fenmark::tool

// Scans a book with the decode-everything reference and with the raw-byte scan, the book given
// in memory (read where it lies) and as a source to be read: the tests' and the fuzzer's one
// way to hold the fast scan to the reference.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/book_scan.h"

namespace fenmark::test {

// A heading as the core reports it, its strings copied.
struct CoreHeading {
  std::u16string text, volume, part, chapter, title;
  int level = 0;
  std::uint64_t offset = 0, length = 0, line = 0, blockEnd = 0;
  bool operator==(const CoreHeading& o) const {
    return text == o.text && volume == o.volume && part == o.part && chapter == o.chapter &&
           title == o.title && level == o.level && offset == o.offset && length == o.length &&
           line == o.line && blockEnd == o.blockEnd;
  }
};
std::ostream& operator<<(std::ostream& out, const CoreHeading& heading);

struct CoreScan {
  ScanStatus status = ScanStatus::kDone;
  std::vector<CoreHeading> headings;
  bool operator==(const CoreScan& o) const { return status == o.status && headings == o.headings; }
};
std::ostream& operator<<(std::ostream& out, const CoreScan& scan);

// ScanBook over bytes; inPlace: as memory the scan may read where it lies.
CoreScan ScanCore(const std::string& bytes, const BookLayout& layout, bool inPlace);

// text in the codec's bytes (UTF-16 little- or big-endian, or a code page's, '?' for what it
// cannot encode).
std::string Encoded(std::u16string_view text, const BlockCodec& codec);

// The reference scan (layout.decodeEverything), and the fast scans that must equal it.
struct BothWays {
  CoreScan reference;
  CoreScan fromSource;
  CoreScan inPlace;
};
BothWays ScanBothWays(const std::string& bytes, BookLayout layout);

// The extended rules' first pass over the book's sample (ObserveScheme), as what it counted and
// tallied (Rules::ObservedFigures): decoding every byte, and on the raw bytes read from a source
// and where they lie.
struct FirstPasses {
  std::vector<std::size_t> reference;
  std::vector<std::size_t> fromSource;
  std::vector<std::size_t> inPlace;
};
FirstPasses ObserveBothWays(const std::string& bytes, BookLayout layout);

}  // namespace fenmark::test

// The core's flow over one book: read a block, decode it, find its headings, turn them into
// entries with exact byte offsets and line numbers, and go on where the block's hand-back puts
// the next one. All state belongs to the call, so any number of scans may run at once.
#pragma once

#include <cstdint>

#include "core/decode/block_codec.h"
#include "core/entries/heading.h"
#include "core/parse/extended/heading_types.h"
#include "core/read/byte_source.h"

namespace fenmark {

// Which headings a scan finds: the legacy list's, or the extended rules' (what readers expect).
enum class HeadingRules { kLegacy, kExtended };

struct BookLayout {
  BlockCodec codec;
  std::uint64_t textStart = 0;  // past a byte-order mark
  HeadingRules rules = HeadingRules::kLegacy;
  // Decode every byte and judge every line, as the scan did before it learnt to skip what
  // cannot hold a heading: the reference that the faster scan is checked against.
  bool decodeEverything = false;
  // The first bytes of the text whose lines decide the extended rules' scheme; shorter in tests,
  // so that small books reach the end of it.
  std::uint64_t schemeSampleBytes = extended::kSchemeSampleBytes;
};

class HeadingSink {
 public:
  virtual ~HeadingSink() = default;
  // Before each block is read, index counting from 0: where a front end paces a long scan.
  virtual void BeforeBlock(std::uint64_t index) { static_cast<void>(index); }
  // False stops the scan.
  virtual bool OnHeading(const Heading& heading) = 0;
};

enum class ScanStatus { kDone, kStopped, kReadFailed };

// May throw std::bad_alloc.
ScanStatus ScanBook(ByteSource& book, const BookLayout& layout, HeadingSink& sink);

namespace extended {
class Rules;
}
// The extended rules' first pass as ScanBook makes it, over the lines of the book's first
// layout.schemeSampleBytes: on the raw bytes, or decoding every byte (layout.decodeEverything).
ScanStatus ObserveScheme(ByteSource& book, const BookLayout& layout, extended::Rules& rules);

}  // namespace fenmark

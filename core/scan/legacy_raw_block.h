// A legacy block judged on its bytes: only the lines that hold a 第 a heading may begin at are
// decoded, each from its line's start, and the block's line ends are counted in the same pass
// over its bytes that finds them.
// Headings, offsets, lengths and line numbers are the ones the decoded block gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/book_scan.h"
#include "core/bytes/raw_encoding.h"
#include "core/decode/block_decoder.h"
#include "core/entries/line_ends.h"
#include "core/parse/heading_state.h"
#include "core/scan/block_scanner.h"

namespace fenmark {

// Line ends counted so far (CR LF as one, U+2029 too), and whether the last byte was a CR.
using RawLineCount = LineEndTally;

class LegacyRawBlocks {
 public:
  LegacyRawBlocks(ByteSource& book, const RawEncoding& encoding, const BlockCodec& codec)
      : encoding_(encoding),
        codec_(codec),
        bookSize_(book.Size()),
        finder_(book, codec),
        stops_(StopsOf(encoding)) {}

  enum class Result { kDecodeWhole, kDone, kStopped, kReadFailed };

  // bytes[0, want) is the block that starts at start. kDecodeWhole when only the decoded block
  // can tell (a 第 near its end, or bytes the decoder keeps none of): nothing was done.
  // Otherwise the block was judged and counted whole, and *kept is its bytes.
  Result Scan(const unsigned char* bytes, std::size_t want, std::uint64_t start,
              HeadingState& state, RawLineCount& count, HeadingSink& sink, std::size_t* kept);

 private:
  // The markers and the paragraph separators: where the one pass over a block's bytes stops.
  static ByteNeedles StopsOf(const RawEncoding& encoding);
  // Whether bytes[0, kept) hold a 第 near their end, where the decoded block may hold a heading
  // back for the next block, or the block's end cut one.
  bool MayHoldBack(const unsigned char* bytes, std::size_t kept) const;
  // Whether the decoded block hands anything back, told from its last lines decoded alone.
  bool HandsBack(const unsigned char* bytes, std::size_t kept, bool reachesEnd);
  // The line of bytes[0, kept) that holds bytes[at], from its first byte to past its line end
  // (or to kept), widened by whole lines until a numeral run that starts at the 第 ends inside it.
  bool DecodeLineOf(const unsigned char* bytes, std::size_t kept, std::size_t at, std::size_t* from,
                    std::size_t* unit);

  const RawEncoding& encoding_;
  BlockCodec codec_;
  std::uint64_t bookSize_;
  LineEndFinder finder_;
  ByteNeedles stops_;
  std::vector<FoundHeading> found_;
  DecodedBlock line_;
};

}  // namespace fenmark

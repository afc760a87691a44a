// A book's decoded blocks as lines, for rules that judge a line by itself and its neighbours.
// Lines are views into the block where they stand; only the last line of a block and the one
// before it are copied, to be judged with the next block. Bytes are counted only for the lines
// that a sink asks about.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/decode/block_decoder.h"
#include "core/text/unit_line_ends.h"

namespace fenmark {

// No heading is longer: a longer line is judged by its first units.
inline constexpr std::size_t kMaxLineText = 4096;

// A line kept beyond its block's storage.
struct HeldLine {
  std::u16string text;
  ByteMap map;
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  // The byte of its unit.
  std::uint64_t ByteAt(std::size_t unit) const { return start + map.Bytes(text.data(), 0, unit); }
};

struct BookLine {
  std::u16string_view text;  // without its line end, cut to kMaxLineText units
  std::uint64_t number = 0;  // 1-based
  // In the current block, its first unit and its line end there; or held from an earlier one.
  const HeldLine* held = nullptr;
  std::size_t first = 0;
  std::size_t endUnit = 0;
};

class BookLines;

class LineSink {
 public:
  virtual ~LineSink() = default;
  // A line with the lines before and after it (empty ones at the book's edges). False stops.
  virtual bool OnLine(const BookLines& book, const BookLine& previous, const BookLine& line,
                      const BookLine& next) = 0;
};

// Lines end at LF, CR LF, a lone CR or U+2029.
class BookLines {
 public:
  explicit BookLines(const BlockCodec& codec);

  // Judges the block's lines whose next line is complete. The block starts at a line's start
  // (or inside a line longer than a block); returns the units the next block must not read
  // again: it begins at the last line, which may go on. *stopped when the sink stopped.
  std::size_t Feed(const DecodedBlock& block, std::uint64_t blockStart, bool reachesEnd,
                   LineSink& sink, bool* stopped);

  // The byte of a line's unit, and of its line end (or of the book's end).
  std::uint64_t ByteAt(const BookLine& line, std::size_t unit) const;
  std::uint64_t EndByte(const BookLine& line) const;
  // Appends the text of a line given to the sink to kept, and its irregular units to map (which
  // covers kept): its bytes can be counted there once its block is gone.
  void Keep(const BookLine& line, std::u16string& kept, ByteMap& map) const;

 private:
  BookLine InBlock(std::size_t first, std::size_t end, std::size_t index) const;
  // Copies a line of the current block into storage, as line.
  void Hold(const BookLine& line, HeldLine& storage, BookLine& held) const;
  std::uint64_t BlockByte(std::size_t unit) const;

  BlockCodec codec_;
  const UnitLineEndPass& lineEnds_ = BestUnitLineEndPass();
  std::vector<std::uint32_t> unitEnds_;  // the pass's scratch
  std::vector<UnitLineEnd> ends_;
  const DecodedBlock* block_ = nullptr;
  std::uint64_t blockEnd_ = 0;  // the byte after the block's decoded bytes
  // Bytes are counted forward through the block as the lines asked about come in order.
  mutable std::size_t cursorUnit_ = 0;
  mutable std::uint64_t cursorByte_ = 0;
  // The last complete line of the last block, still to be judged, and the line before it.
  HeldLine currentStorage_;
  HeldLine previousStorage_;
  BookLine heldCurrent_;
  BookLine heldPrevious_;
  bool haveCurrent_ = false;
  bool inLongLine_ = false;        // the held line goes on past the blocks read so far
  std::uint64_t firstNumber_ = 1;  // the number of the block's first line
  BookLine none_;
};

}  // namespace fenmark

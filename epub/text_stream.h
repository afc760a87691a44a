// The decoded text of a stretch of a book, unit by unit, with the byte each unit starts at. One
// block is held at a time, whatever the stretch's size. What cannot be shown becomes U+FFFD: a
// lone surrogate, a GBK or Big5 byte pair the tables do not list (which the decoders give as
// '?'), a character cut by the stretch's end.
#pragma once

#include <cstdint>
#include <vector>

#include "core/decode/block_decoder.h"
#include "core/read/byte_source.h"

namespace fenmark::epub {

class TextStream {
 public:
  // [start, end) must begin on a character; end is the book's size or a character's start.
  TextStream(ByteSource& book, const BlockCodec& codec, std::uint64_t start, std::uint64_t end);

  // The next unit; false at the stretch's end or on a failed read (failed()).
  bool Next(char16_t* unit);
  // The byte where the unit Next gave last starts. Counted only when asked: most readers of
  // the text never ask.
  std::uint64_t Position();
  bool Next(char16_t* unit, std::uint64_t* at) {
    if (!Next(unit)) return false;
    *at = Position();
    return true;
  }
  bool failed() const { return failed_; }

 private:
  bool Fill();
  std::uint64_t ByteOf(std::size_t index);

  ByteSource& book_;
  BlockCodec codec_;
  std::uint64_t next_;  // the first byte not yet decoded
  std::uint64_t end_;
  std::vector<char16_t> storage_;  // char16_t, so that little-endian text is used in place
  DecodedBlock block_;
  std::uint64_t blockStart_ = 0;
  std::size_t unit_ = 0;  // the next unit to give
  // Bytes counted up to a unit of the block: the byte of countedUnit_ is countedByte_.
  std::size_t countedUnit_ = 0;
  std::uint64_t countedByte_ = 0;
  std::size_t irregular_ = 0;  // the first of the block's irregular units not yet counted
  bool cutCharacter_ = false;  // the stretch ends inside a character: one U+FFFD stands for it
  bool gaveCut_ = false;       // the last unit given stood for it
  bool failed_ = false;
};

}  // namespace fenmark::epub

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

  // The next unit and its byte; false at the stretch's end or on a failed read (failed()).
  bool Next(char16_t* unit, std::uint64_t* at);
  bool failed() const { return failed_; }

 private:
  bool Fill();
  std::uint64_t Width(std::size_t index, char16_t unit);

  ByteSource& book_;
  BlockCodec codec_;
  std::uint64_t next_;  // the first byte not yet decoded
  std::uint64_t end_;
  std::vector<char16_t> storage_;  // char16_t, so that little-endian text is used in place
  DecodedBlock block_;
  std::uint64_t blockStart_ = 0;
  std::size_t unit_ = 0;
  std::uint64_t unitByte_ = 0;
  std::size_t irregular_ = 0;  // the next of the block's irregular units
  bool cutCharacter_ = false;  // the stretch ends inside a character: one U+FFFD stands for it
  bool failed_ = false;
};

}  // namespace fenmark::epub

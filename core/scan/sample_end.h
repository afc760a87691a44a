// Where the decoding scan's first pass over a book's first bytes ends, told from the raw bytes:
// it reads blocks while they start before the sample's end, and the block that reaches it is
// read as if the book ended there.
#pragma once

#include <cstdint>
#include <optional>

#include "core/book_scan.h"
#include "core/bytes/raw_encoding.h"
#include "core/read/byte_source.h"

namespace fenmark {

// The end of the decoded bytes of the block whose end reaches until (the book's end when until
// is past it); none when a block cannot be read or keeps no byte, as a block that is all lead
// bytes does: those are left to the decoding scan. The book ends on a character.
std::optional<std::uint64_t> SampleEnd(ByteSource& book, const BookLayout& layout,
                                       const RawEncoding& encoding, std::uint64_t until);

// The first count bytes of a book, as a book of their own.
class PrefixSource final : public ByteSource {
 public:
  PrefixSource(ByteSource& book, std::uint64_t count) : book_(book), count_(count) {}
  std::uint64_t Size() const override { return count_; }
  bool ReadAt(std::uint64_t offset, unsigned char* out, std::size_t count) override {
    return offset <= count_ && count <= count_ - offset && book_.ReadAt(offset, out, count);
  }
  const unsigned char* InPlace() const override { return book_.InPlace(); }

 private:
  ByteSource& book_;
  std::uint64_t count_;
};

}  // namespace fenmark

#include "epub/text_stream.h"

#include <algorithm>

#include "core/codecs/codepages.h"

namespace fenmark::epub {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

TextStream::TextStream(ByteSource& book, const BlockCodec& codec, std::uint64_t start,
                       std::uint64_t end)
    : book_(book), codec_(codec), next_(start), end_(end), storage_(kBlockBytes / 2 + 1) {}

bool TextStream::Fill() {
  if (next_ >= end_) return false;
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, end_ - next_));
  auto* bytes = reinterpret_cast<unsigned char*>(storage_.data());
  if (!book_.ReadAt(next_, bytes, want)) {
    failed_ = true;
    return false;
  }
  DecodeBlock(bytes, want, want, codec_, block_);
  blockStart_ = next_;
  unit_ = 0;
  countedUnit_ = 0;
  countedByte_ = next_;
  irregular_ = 0;
  if (block_.length == 0) {
    // Too few bytes are left for the character they begin: the decoder took none of them.
    cutCharacter_ = true;
    next_ = end_;
  } else {
    next_ += block_.keptBytes;
  }
  return true;
}

std::uint64_t TextStream::ByteOf(std::size_t index) {
  if (codec_.kind != BlockCodec::Kind::kMultiByte) return blockStart_ + 2 * index;
  if (index < countedUnit_) {
    countedUnit_ = 0;
    countedByte_ = blockStart_;
    irregular_ = 0;
  }
  countedByte_ +=
      codepages::UsualBytes(codec_.codePage, block_.units + countedUnit_, index - countedUnit_);
  const auto& irregular = block_.map.irregular();
  for (; irregular_ < irregular.size() && irregular[irregular_].index < index; ++irregular_) {
    countedByte_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(countedByte_) +
                                              irregular[irregular_].extra);
  }
  countedUnit_ = index;
  return countedByte_;
}

std::uint64_t TextStream::Position() { return gaveCut_ ? blockStart_ : ByteOf(unit_ - 1); }

bool TextStream::Next(char16_t* unit) {
  gaveCut_ = false;
  while (unit_ >= block_.length) {
    if (cutCharacter_) {
      cutCharacter_ = false;
      gaveCut_ = true;
      *unit = kReplacement;
      return true;
    }
    if (!Fill()) return false;
  }
  const std::size_t index = unit_++;
  char16_t u = block_.units[index];
  // The lead byte of a pair the code page does not list decodes as '?' from one byte: a '?'
  // that the book does not hold there.
  if (u == u'?' && codec_.kind == BlockCodec::Kind::kMultiByte &&
      reinterpret_cast<const unsigned char*>(storage_.data())[ByteOf(index) - blockStart_] != '?') {
    u = kReplacement;
  }
  if (IsHigh(u)) {
    // A pair is passed on whole; a high half without its low half is not text.
    if (unit_ >= block_.length || !IsLow(block_.units[unit_])) u = kReplacement;
  } else if (IsLow(u) && (index == 0 || !IsHigh(block_.units[index - 1]))) {
    u = kReplacement;
  }
  *unit = u;
  return true;
}

}  // namespace fenmark::epub

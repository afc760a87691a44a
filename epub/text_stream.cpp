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
  unitByte_ = next_;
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

std::uint64_t TextStream::Width(std::size_t index, char16_t unit) {
  if (codec_.kind != BlockCodec::Kind::kMultiByte) return 2;
  std::uint64_t width = codepages::UsualBytes(codec_.codePage, &unit, 1);
  const auto& irregular = block_.map.irregular();
  if (irregular_ < irregular.size() && irregular[irregular_].index == index) {
    width =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(width) + irregular[irregular_].extra);
    ++irregular_;
  }
  return width;
}

bool TextStream::Next(char16_t* unit, std::uint64_t* at) {
  while (unit_ >= block_.length) {
    if (cutCharacter_) {
      cutCharacter_ = false;
      *unit = kReplacement;
      *at = unitByte_;
      return true;
    }
    if (!Fill()) return false;
  }
  const std::size_t index = unit_++;
  char16_t u = block_.units[index];
  *at = unitByte_;
  const std::uint64_t width = Width(index, u);
  if (u == u'?' && codec_.kind == BlockCodec::Kind::kMultiByte && width == 1 &&
      reinterpret_cast<const unsigned char*>(storage_.data())[unitByte_ - blockStart_] != '?') {
    u = kReplacement;  // the lead byte of a pair the code page does not list
  }
  unitByte_ += width;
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

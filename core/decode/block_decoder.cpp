#include "core/decode/block_decoder.h"

#include <cstdint>
#include <cstring>

#include "core/host_order.h"

namespace fenmark {
namespace {

void DecodeUtf16(const unsigned char* bytes, std::size_t size, std::size_t request, bool bigEndian,
                 DecodedBlock& block) {
  const std::size_t pairs = size / 2;
  // Units are the pairs of bytes in the book's order; the host's order is little-endian or not.
  const bool swap = bigEndian == kLittleEndianHost;
  if (!swap && size % 2 == 0 && reinterpret_cast<std::uintptr_t>(bytes) % alignof(char16_t) == 0) {
    block.units = reinterpret_cast<const char16_t*>(bytes);
    block.length = pairs;
    block.keptBytes = size;
    return;
  }
  char16_t* out = block.storage.data();
  block.units = out;
  std::memcpy(out, bytes, 2 * pairs);
  if (swap) {
    for (std::size_t k = 0; k < pairs; ++k) {
      out[k] = static_cast<char16_t>((out[k] >> 8) | (out[k] << 8));
    }
  }
  std::size_t units = pairs;
  if (size % 2 != 0) {
    // The last byte is paired with a zero behind it; in big-endian text it is exchanged with
    // that zero only when the read asked for more than there was.
    const unsigned last = bytes[size - 1];
    out[units++] = static_cast<char16_t>(bigEndian && request > size ? last << 8 : last);
    block.map.irregular().push_back({static_cast<std::uint32_t>(units - 1), -1});
  }
  block.length = units;
  block.keptBytes = size;
}

void DecodeMultiByte(const unsigned char* bytes, std::size_t size, unsigned codePage,
                     DecodedBlock& block) {
  // A zero byte is a character like any other: the whole block is decoded.
  const std::size_t length = size;
  block.keptBytes = size;
  block.length = 0;
  // A character cut by the block's end is refused: give bytes back until the rest is accepted,
  // so the next block reads the character again whole. When nothing is accepted, nothing is
  // given back and the text stays empty.
  for (std::size_t dropped = 0; dropped < length; ++dropped) {
    block.map.irregular().clear();
    std::size_t units = 0;
    if (codepages::DecodeBlock(codePage, bytes, length - dropped, block.storage.data(), &units,
                               &block.map.irregular())) {
      block.length = units;
      block.keptBytes = size - dropped;
      return;
    }
  }
  block.map.irregular().clear();
}

void DecodeSingleByte(const unsigned char* bytes, std::size_t size, DecodedBlock& block) {
  for (std::size_t k = 0; k < size; ++k) {
    block.storage[k] = bytes[k] < 0x80 ? bytes[k] : u'\uFFFD';
  }
  block.length = size;
  block.keptBytes = size;
}

}  // namespace

void DecodeBlock(const unsigned char* bytes, std::size_t size, std::size_t request,
                 const BlockCodec& codec, DecodedBlock& block) {
  block.map.Reset(codec);
  if (block.storage.size() < size + 1) block.storage.resize(size + 1);
  block.units = block.storage.data();
  switch (codec.kind) {
    case BlockCodec::Kind::kUtf16LittleEndian:
    case BlockCodec::Kind::kUtf16BigEndian:
      DecodeUtf16(bytes, size, request, codec.kind == BlockCodec::Kind::kUtf16BigEndian, block);
      break;
    case BlockCodec::Kind::kMultiByte:
      DecodeMultiByte(bytes, size, codec.codePage, block);
      break;
    case BlockCodec::Kind::kSingleByte:
      DecodeSingleByte(bytes, size, block);
      break;
  }
}

}  // namespace fenmark

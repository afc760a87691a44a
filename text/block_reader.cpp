#include "text/block_reader.h"

#include <algorithm>
#include <cstring>

namespace fenmark {
namespace {

WideString DecodeUtf16Block(BlockBuffer& buffer, std::uint32_t request, bool bigEndian) {
  if (bigEndian) {
    // Bounded by the request, not by what was read: past the data the buffer is zero anyway.
    for (std::uint32_t i = 0; i + 1 < request; i += 2) std::swap(buffer[i], buffer[i + 1]);
  }
  std::size_t units = 0;
  while (buffer[2 * units] != 0 || buffer[2 * units + 1] != 0) ++units;  // the zero tail stops it
  return GuardMemory([&] {
    std::u16string text(units, u'\0');
    for (std::size_t k = 0; k < units; ++k) {
      text[k] = static_cast<char16_t>(buffer[2 * k] | (buffer[2 * k + 1] << 8));
    }
    return WideString(std::move(text));
  });
}

WideString DecodeMultiByteBlock(platform::FileHandle input, BlockBuffer& buffer,
                                std::uint32_t request, unsigned codePage, BlockRead* read) {
  const char* bytes = reinterpret_cast<const char*>(buffer.data());
  const int length = static_cast<int>(::strnlen(bytes, request));
  int units = platform::MultiByteToWide(codePage, bytes, -1, nullptr, 0);
  // A character cut by the block's end is refused: give bytes back until the rest is accepted,
  // so the next block reads the character again whole.
  int dropped = 0;
  while (units == 0 && dropped < length) {
    ++dropped;
    const int kept = length - dropped;
    units = kept > 0 ? platform::MultiByteToWide(codePage, bytes, kept, nullptr, 0) : 0;
  }
  if (units == 0) return WideString();  // nothing decodes: nothing is given back
  if (dropped > 0 &&
      platform::SeekInputFile(input, -dropped, platform::SeekOrigin::Current) ==
          platform::kInvalidPosition &&
      read != nullptr) {
    read->ok = false;  // the bytes given back would be skipped
  }
  return GuardMemory([&] {
    std::u16string text(static_cast<std::size_t>(units), u'\0');
    const int written = platform::MultiByteToWide(
        codePage, bytes, dropped == 0 ? -1 : length - dropped, text.data(), units);
    // With the whole zero-terminated block the terminator is the last unit.
    text.resize(static_cast<std::size_t>(std::max(written - (dropped == 0 ? 1 : 0), 0)));
    return WideString(std::move(text));
  });
}

}  // namespace

unsigned BlockCodePageFor(TextEncoding encoding, bool big5) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return platform::kCodePageUtf8;
    case TextEncoding::Ansi:
      return big5 ? platform::kCodePageBig5 : platform::kCodePageAnsi;
    default:
      return 0;  // UTF-16 is measured in units, not through a code page
  }
}

WideString ReadAndDecodeBlock(platform::FileHandle input, std::uint32_t bytesLeft,
                              TextEncoding encoding, unsigned blockCodePage, BlockBuffer& buffer,
                              BlockRead* read) {
  buffer.fill(0);
  const std::uint32_t request = std::min(kBlockBytes, bytesLeft);
  std::uint32_t got = 0;
  const bool ok = platform::ReadInputFile(input, buffer.data(), request, &got);
  if (read != nullptr) *read = BlockRead{ok, got};
  switch (encoding) {
    case TextEncoding::Utf16LittleEndian:
      return DecodeUtf16Block(buffer, request, false);
    case TextEncoding::Utf16BigEndian:
      return DecodeUtf16Block(buffer, request, true);
    default:
      return DecodeMultiByteBlock(input, buffer, request, blockCodePage, read);
  }
}

}  // namespace fenmark

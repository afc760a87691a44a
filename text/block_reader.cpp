#include "text/block_reader.h"

#include <algorithm>
#include <cstring>

namespace fenmark {
namespace {

#if (defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) || defined(_WIN32)
constexpr bool kLittleEndianHost = true;
#else
constexpr bool kLittleEndianHost = false;
#endif

void DecodeUtf16Block(BlockBuffer& buffer, std::uint32_t request, bool bigEndian,
                      WideString& text) {
  if (bigEndian) {
    // Bounded by the request, not by what was read: past the data the buffer is zero anyway.
    for (std::uint32_t i = 0; i + 1 < request; i += 2) std::swap(buffer[i], buffer[i + 1]);
  }
  // The zero tail behind the data puts a zero unit among the first (request + 1) / 2 + 1 units,
  // which the buffer always holds: take them all, then keep those before the first zero.
  const std::size_t units = (request + 1) / 2 + 1;
  char16_t* out = text.GetBuffer(static_cast<std::int32_t>(units));
  if constexpr (kLittleEndianHost) {
    std::memcpy(out, buffer.data(), 2 * units);
  } else {
    for (std::size_t k = 0; k < units; ++k) {
      out[k] = static_cast<char16_t>(buffer[2 * k] | (buffer[2 * k + 1] << 8));
    }
  }
  text.ReleaseBuffer(static_cast<std::int32_t>(FindUnit(out, units, u'\0')));
}

void DecodeMultiByteBlock(platform::FileHandle input, BlockBuffer& buffer, std::uint32_t request,
                          unsigned codePage, BlockRead* read, WideString& text) {
  const char* bytes = reinterpret_cast<const char*>(buffer.data());
  const int length = static_cast<int>(::strnlen(bytes, request));
  // No byte gives more than one unit, so length + 1 holds the whole block with its terminator:
  // the usual block is converted at once, without measuring it first.
  char16_t* whole = text.GetBuffer(length + 1);
  const int converted = platform::MultiByteToWide(codePage, bytes, -1, whole, length + 1);
  if (converted > 0) {
    text.ReleaseBuffer(converted - 1);
    return;
  }
  // A character cut by the block's end is refused: give bytes back until the rest is accepted,
  // so the next block reads the character again whole.
  int units = 0;
  int dropped = 0;
  while (units == 0 && dropped < length) {
    ++dropped;
    const int kept = length - dropped;
    units = kept > 0 ? platform::MultiByteToWide(codePage, bytes, kept, nullptr, 0) : 0;
  }
  if (units == 0) {  // nothing decodes: nothing is given back
    text.ReleaseBuffer(0);
    return;
  }
  if (dropped > 0 &&
      platform::SeekInputFile(input, -dropped, platform::SeekOrigin::Current) ==
          platform::kInvalidPosition &&
      read != nullptr) {
    read->ok = false;  // the bytes given back would be skipped
  }
  char16_t* out = text.GetBuffer(units);
  const int written = platform::MultiByteToWide(codePage, bytes, length - dropped, out, units);
  text.ReleaseBuffer(std::max(written, 0));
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

void ReadAndDecodeBlock(platform::FileHandle input, std::uint32_t bytesLeft, TextEncoding encoding,
                        unsigned blockCodePage, BlockBuffer& buffer, WideString& text,
                        BlockRead* read) {
  buffer.fill(0);
  const std::uint32_t request = std::min(kBlockBytes, bytesLeft);
  std::uint32_t got = 0;
  const bool ok = platform::ReadInputFile(input, buffer.data(), request, &got);
  if (read != nullptr) *read = BlockRead{ok, got};
  switch (encoding) {
    case TextEncoding::Utf16LittleEndian:
      DecodeUtf16Block(buffer, request, false, text);
      break;
    case TextEncoding::Utf16BigEndian:
      DecodeUtf16Block(buffer, request, true, text);
      break;
    default:
      DecodeMultiByteBlock(input, buffer, request, blockCodePage, read, text);
      break;
  }
}

WideString ReadAndDecodeBlock(platform::FileHandle input, std::uint32_t bytesLeft,
                              TextEncoding encoding, unsigned blockCodePage, BlockBuffer& buffer,
                              BlockRead* read) {
  WideString text;
  ReadAndDecodeBlock(input, bytesLeft, encoding, blockCodePage, buffer, text, read);
  return text;
}

}  // namespace fenmark

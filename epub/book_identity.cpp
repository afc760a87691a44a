#include "epub/book_identity.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace fenmark::epub {

bool BookIdentifier(ByteSource& book, std::string* identifier) {
  // FNV-1a, and FNV-1a from another basis over the bytes and their positions' parity: 128 bits,
  // enough that two books share an identifier only by design.
  std::uint64_t a = 0xCBF29CE484222325u;
  std::uint64_t b = 0x84222325CBF29CE4u;
  constexpr std::uint64_t kPrime = 0x100000001B3u;
  std::vector<unsigned char> buffer(64 * 1024);
  const std::uint64_t size = book.Size();
  for (std::uint64_t at = 0; at < size;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - at));
    if (!book.ReadAt(at, buffer.data(), n)) return false;
    for (std::size_t k = 0; k < n; ++k) {
      a = (a ^ buffer[k]) * kPrime;
      b = (b ^ (buffer[k] + ((at + k) & 1) * 0x100u)) * kPrime;
    }
    at += n;
  }
  b ^= size;
  // Shaped as a UUID of version 8 (a vendor's own) and the RFC variant.
  a = (a & ~0xF000u) | 0x8000u;
  b = (b & 0x3FFFFFFFFFFFFFFFu) | 0x8000000000000000u;
  char text[64];
  std::snprintf(text, sizeof text, "urn:uuid:%08x-%04x-%04x-%04x-%012llx",
                static_cast<unsigned>(a >> 32), static_cast<unsigned>((a >> 16) & 0xFFFF),
                static_cast<unsigned>(a & 0xFFFF), static_cast<unsigned>(b >> 48),
                static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFu));
  *identifier = text;
  return true;
}

}  // namespace fenmark::epub

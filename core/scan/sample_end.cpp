#include "core/scan/sample_end.h"

#include <algorithm>
#include <vector>

#include "core/decode/block_decoder.h"

namespace fenmark {
namespace {

// The bytes of bytes[0, kept) before the next block's first: the next block begins with the
// last line, which may go on, so after the block's last line end; a CR last in the block is no
// line end yet (it may begin a CR LF) and its line is read again. 0 when the block holds no line
// end (it is inside a line longer than a block, and the next block starts where it ends).
std::size_t BeforeNextBlock(const RawEncoding& encoding, const unsigned char* bytes,
                            std::size_t kept) {
  std::size_t at = kept;
  if (at > 0 && bytes[at - 1] == '\r') --at;
  const ByteNeedles& separators = encoding.paragraphSeparators();
  for (; at > 0; --at) {
    const unsigned char last = bytes[at - 1];
    if (last == '\n' || last == '\r') return at;
    // Only a byte that ends a separator is asked for the rest of it: most bytes end none.
    for (std::size_t n = 0; n < separators.count; ++n) {
      const ByteNeedles::Needle& separator = separators.needles[n];
      if (last == separator.bytes[separator.size - 1] && separator.size <= at &&
          std::equal(separator.bytes, separator.bytes + separator.size,
                     bytes + at - separator.size))
        return at;
    }
  }
  return 0;
}

}  // namespace

std::optional<std::uint64_t> SampleEnd(ByteSource& book, const BookLayout& layout,
                                       const RawEncoding& encoding, std::uint64_t until) {
  const std::uint64_t size = book.Size();
  const unsigned char* inPlace = book.InPlace();
  std::vector<unsigned char> storage(inPlace != nullptr ? 0 : kBlockBytes);
  for (std::uint64_t start = layout.textStart; start < size;) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, size - start));
    const unsigned char* bytes = inPlace != nullptr ? inPlace + start : storage.data();
    if (inPlace == nullptr && !book.ReadAt(start, storage.data(), want)) return std::nullopt;
    const std::size_t kept = encoding.KeptBytes(bytes, want);
    if (kept == 0) return std::nullopt;
    if (start + kept >= until) return start + kept;
    const std::size_t before = BeforeNextBlock(encoding, bytes, kept);
    start += before > 0 ? before : kept;
  }
  return size;
}

}  // namespace fenmark

// The raw-byte scan against the decode-everything reference on arbitrary bytes, with either rule
// set, the book in memory and read from a source: the same headings, offsets, lengths, lines and
// block ends, or the same failure. The first byte picks the encoding, the second how many times
// the rest is repeated, so that lines longer than a block come within the fuzzer's reach, and
// how many bytes decide the extended rules' scheme, so that the end of those does too.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tests/scan_both_ways.h"

using namespace fenmark;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const BlockCodec kCodecs[] = {
      {BlockCodec::Kind::kMultiByte, kCodePageUtf8}, {BlockCodec::Kind::kMultiByte, kCodePageGbk},
      {BlockCodec::Kind::kMultiByte, kCodePageBig5}, {BlockCodec::Kind::kUtf16LittleEndian, 0},
      {BlockCodec::Kind::kUtf16BigEndian, 0},
  };
  BookLayout layout;
  layout.codec = kCodecs[data[0] % 5];
  // Up to two and a half blocks (397 bytes a step, so that the ends fall at every place in a
  // block); 0 keeps the usual sample, which no input reaches the end of.
  if (const unsigned step = data[1] / 4; step > 0) layout.schemeSampleBytes = step * 397u;
  const std::string piece(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string book;
  for (int copies = 1 + data[1] % 4; copies > 0; --copies) book += piece;
  for (const HeadingRules rules : {HeadingRules::kLegacy, HeadingRules::kExtended}) {
    layout.rules = rules;
    const test::BothWays both = test::ScanBothWays(book, layout);
    FUZZ_CHECK(both.fromSource == both.reference);
    FUZZ_CHECK(both.inPlace == both.reference);
  }
  return 0;
}

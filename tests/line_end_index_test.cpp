// Every line-end pass built in, held to the plain one on the same inputs, and the index that a
// walk reads them through held to a byte search for the same line ends.
#include "core/bytes/line_end_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/bytes/raw_encoding.h"
#include "core/decode/block_codec.h"

namespace fenmark {
namespace {

const LineEndBytes& Utf8Ends() {
  static const LineEndBytes ends = [] {
    LineEndBytes found;
    EXPECT_TRUE(LineEndBytes::From(
        RawEncoding::For({BlockCodec::Kind::kMultiByte, kCodePageUtf8})->lineEnds(), &found));
    return found;
  }();
  return ends;
}

// Bytes drawn mostly from the line ends' own, so that cut separators are everywhere.
std::vector<unsigned char> RandomBytes(std::mt19937& random, std::size_t size) {
  static const std::string alphabet = "\n\r\xE2\x80\xA9\xA8xy";
  std::vector<unsigned char> bytes(size);
  for (unsigned char& byte : bytes) {
    byte = random() % 5 == 0 ? static_cast<unsigned char>(random())
                             : static_cast<unsigned char>(alphabet[random() % alphabet.size()]);
  }
  return bytes;
}

TEST(LineEndIndex, EveryRawEncodingsLineEndsHaveTheIndexedShape) {
  for (unsigned codePage : {kCodePageGbk, kCodePageBig5, kCodePageUtf8}) {
    const RawEncoding* encoding = RawEncoding::For({BlockCodec::Kind::kMultiByte, codePage});
    ASSERT_NE(encoding, nullptr) << codePage;
    LineEndBytes ends;
    ASSERT_TRUE(LineEndBytes::From(encoding->lineEnds(), &ends)) << codePage;
    EXPECT_EQ(ends.hasSeparator, encoding->paragraphSeparators().count > 0) << codePage;
  }
}

TEST(LineEndIndex, EveryPassMarksWhatThePlainOneMarks) {
  LineEndBytes withoutSeparator;
  withoutSeparator.hasSeparator = false;
  const std::vector<LineEndPass> passes = AvailableLineEndPasses();
  ASSERT_STREQ(passes.front().name, "plain");
  std::mt19937 random(2029);
  const LineEndBytes* const sets[] = {&Utf8Ends(), &withoutSeparator};
  for (const LineEndBytes* ends : sets) {
    for (int round = 0; round < 1000; ++round) {
      // Every length up to a few words, past a summary's 64 words now and then, every alignment,
      // a separator cut by the limit or not.
      const std::size_t offset = random() % 32;
      const std::vector<unsigned char> storage = RandomBytes(random, round % 8 == 0 ? 4600 : 400);
      const std::size_t limit = random() % (storage.size() - offset);
      const std::size_t size = limit - random() % std::min<std::size_t>(limit + 1, 4);
      const unsigned char* bytes = storage.data() + offset;
      const std::size_t words = (size + 63) / 64;
      auto mark = [&](const LineEndPass& pass) {
        std::vector<std::uint64_t> bits(words, ~std::uint64_t{0});
        std::vector<std::uint64_t> summary((words + 63) / 64, ~std::uint64_t{0});
        MarkLineEnds(pass, bytes, size, limit, *ends, bits.data(), summary.data());
        return std::make_pair(bits, summary);
      };
      const auto expected = mark(passes.front());
      for (std::size_t word = 0; word < words; ++word) {
        ASSERT_EQ(expected.second[word / 64] >> (word % 64) & 1, expected.first[word] != 0)
            << "summary of word " << word;
      }
      for (const LineEndPass& pass : passes) {
        ASSERT_EQ(mark(pass), expected)
            << pass.name << ", " << size << " of " << limit << " bytes at offset " << offset;
      }
    }
  }
}

TEST(LineEndIndex, FindsEachLineEndAsAByteSearchDoes) {
  const ByteNeedles& needles =
      RawEncoding::For({BlockCodec::Kind::kMultiByte, kCodePageUtf8})->lineEnds();
  std::mt19937 random(2028);
  for (const LineEndPass& pass : AvailableLineEndPasses()) {
    // Over several stretches, bytes at hand from a base that is not 0, and a separator cut by
    // their end.
    std::vector<unsigned char> bytes = RandomBytes(random, 3 * LineEndIndex::kStretchBytes + 77);
    bytes.end()[-2] = 0xE2;
    bytes.end()[-1] = 0x80;
    const std::uint64_t base = 1000;
    const std::uint64_t end = base + bytes.size();
    LineEndIndex index(Utf8Ends(), pass);
    index.Reset(bytes.data(), base, end);
    for (int round = 0; round < 3000; ++round) {
      // Mostly forward, as a walk goes, sometimes back and far.
      const std::uint64_t from = base + random() % bytes.size();
      const std::uint64_t to = from + random() % (end - from + 1);
      const std::size_t at = static_cast<std::size_t>(from - base);
      const std::size_t span = static_cast<std::size_t>(end - from);
      const std::uint64_t found = FindNeedlePlain(bytes.data() + at, span, needles) + from;
      ASSERT_EQ(index.Next(from, to), std::min(found, to))
          << pass.name << ", from " << from << " to " << to;
    }
  }
}

}  // namespace
}  // namespace fenmark

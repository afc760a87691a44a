#include "core/detect/encoding_detect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fenmark {
namespace {

using namespace std::string_literals;
using Bytes = std::string;

// prefix, then filler bytes up to total.
Bytes Padded(const Bytes& prefix, std::size_t total, char filler = 'A') {
  Bytes out = prefix;
  if (out.size() < total) out.append(total - out.size(), filler);
  return out;
}

struct Detection {
  TextEncoding result;
  bool withoutBom;
  bool big5;
  std::uint64_t textStart;
};

struct Row {
  const char* name;
  Bytes content;
  TextEncoding result;
  bool withoutBom;
  bool big5;
};

class DetectTest : public ::testing::Test {
 protected:
  static Detection Detect(const Bytes& content) {
    MemorySource source(content.data(), content.size());
    const TextDetection d = DetectTextEncoding(source);
    return {d.encoding, d.withoutBom, d.big5, TextStart(d)};
  }

  void ExpectRows(const std::vector<Row>& rows) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.name);
      const Detection d = Detect(row.content);
      EXPECT_EQ(d.result, row.result);
      EXPECT_EQ(d.withoutBom, row.withoutBom);
      EXPECT_EQ(d.big5, row.big5);
    }
  }
};

constexpr auto kUtf8 = TextEncoding::Utf8;
constexpr auto kBe = TextEncoding::Utf16BigEndian;
constexpr auto kLe = TextEncoding::Utf16LittleEndian;
constexpr auto kAnsi = TextEncoding::Ansi;

// 第一章卷 in UTF-8: four whole three-byte sequences.
const Bytes kFourSequences = "\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0\xE5\x8D\xB7";

TEST_F(DetectTest, WorkedExamples) {
  const std::size_t n = 120;
  const std::vector<Row> rows = {
      {"utf-8 mark", Padded("\xEF\xBB\xBF\x00\x00"s, n), kUtf8, false, false},
      {"big-endian mark", Padded("\xFE\xFF\x00"s, n), kBe, false, false},
      {"little-endian mark", Padded("\xFF\xFE\x00"s, n), kLe, false, false},
      {"cut utf-8 mark", Padded("\xEF\xBB\x00"s, n), kBe, true, false},
      {"little-endian text", Padded("\x31\x00\x32\x00"s, n), kLe, true, false},
      {"big-endian text", Padded("\x00\x31\x00\x32"s, n), kBe, true, false},
      {"zero at offset 3", Padded("\x7B\x2C\x4E\x00"s, n), kLe, true, false},
      {"utf-8 text", Padded(kFourSequences + " chapter one " + kFourSequences, n), kUtf8, true,
       false},
      {"gbk", Padded("\xB5\xDA\xD2\xBB\xD5\xC2", n), kAnsi, false, false},
      {"big5 pair", Padded("\xA4\x40\xB3\xB9", n), kAnsi, false, true},
      {"big5 punctuation", Padded("\xA1\x41\xA1\x43\xA1\x42\xD2\xBB\xD5\xC2", n), kAnsi, false,
       true},
      {"ascii", Padded("", n), kAnsi, false, false},  // no evidence is not Big5
      {"second window", Padded("\x41\x80\x0A" + kFourSequences.substr(0, 9) + "1", n), kUtf8, true,
       true},
  };
  ExpectRows(rows);
}

TEST_F(DetectTest, SmallFilesAreNotRead) {
  const Bytes mark = "\xEF\xBB\xBF";
  const Detection small = Detect(Padded(mark, 100));
  EXPECT_EQ(small.result, kAnsi);
  EXPECT_FALSE(small.withoutBom);
  EXPECT_FALSE(small.big5);
  EXPECT_EQ(small.textStart, 0u);

  EXPECT_EQ(Detect(Padded("1\x00"s, 100)).result, kAnsi);
  EXPECT_EQ(Detect("").result, kAnsi);

  const Detection enough = Detect(Padded(mark, 101));
  EXPECT_EQ(enough.result, kUtf8);
  EXPECT_FALSE(enough.withoutBom);
  EXPECT_EQ(enough.textStart, 3u);
}

TEST_F(DetectTest, FirstZeroInsideTheSampleDecides) {
  const std::vector<Row> rows = {
      {"zero at 98", Padded("", 98) + Padded("\x00"s, 30), kBe, true, false},
      {"zero at 99", Padded("", 99) + Padded("\x00"s, 30), kLe, true, false},
      // Byte 100 is past the sample, so the text counts as ANSI.
      {"zero at 100", Padded("", 100) + Padded("\x00"s, 30), kAnsi, false, false},
      {"later zero does not count", Padded("\x00\x41\x00"s, 120), kBe, true, false},
  };
  ExpectRows(rows);
}

TEST_F(DetectTest, HighSampleOfTwelveBytes) {
  const Bytes eAcute = "\xC3\xA9";
  const Bytes three = kFourSequences.substr(0, 9);
  const std::vector<Row> rows = {
      // 2 + 3 + 3 + 3 = 11 high bytes, all whole.
      {"eleven high bytes", Padded(eAcute + " " + three, 120), kUtf8, true, false},
      // 2 + 3 + 3 + 3 and the lead of the next sequence: the window cut it, not the text.
      {"twelfth byte leads", Padded(eAcute + kFourSequences, 120), kUtf8, true, false},
      {"boundary after a sequence", Padded("", 97) + Padded(three.substr(0, 3), 30), kUtf8, true,
       false},
      {"boundary cuts a sequence", Padded("", 98) + Padded(three.substr(0, 3), 30), kAnsi, false,
       false},
  };
  ExpectRows(rows);
}

TEST_F(DetectTest, SecondWindow) {
  const Bytes head = "\x41\x80\x0A";
  const Bytes seq = kFourSequences.substr(0, 9);
  const auto at = [&](std::size_t offset) { return Padded(head, offset) + Padded(seq, 30, '1'); };
  const std::vector<Row> rows = {
      {"window at 87", at(87), kUtf8, true, true},
      {"window at 88", at(88), kAnsi, false, true},
      {"no line feed", Padded("\x41\x80\x41" + seq + "1", 120), kAnsi, false, true},
      {"first high byte 0x81", Padded("\x41\x81\x0A" + seq + "1", 120), kAnsi, false, true},
      // The window starts at the first byte of 0x81 or above after the line feed.
      {"0x80 skipped", Padded("\x41\x80\x0A\x80" + seq + "1", 120), kUtf8, true, true},
  };
  ExpectRows(rows);
}

// The text starts past a mark the detection read, and at 0 when the encoding was inferred.
TEST_F(DetectTest, TextStartsPastTheMark) {
  EXPECT_EQ(Detect(Padded("\xEF\xBB\xBF", 120)).textStart, 3u);
  EXPECT_EQ(Detect(Padded("\xFE\xFF", 120)).textStart, 2u);
  EXPECT_EQ(Detect(Padded("\xFF\xFE", 120)).textStart, 2u);
  EXPECT_EQ(Detect(Padded("\xEF\xBB\x00"s, 120)).textStart, 0u);  // inferred big-endian
  EXPECT_EQ(Detect(Padded(kFourSequences, 120)).textStart, 0u);
  EXPECT_EQ(Detect(Padded("\xB5\xDA\xD2\xBB\xD5\xC2", 120)).textStart, 0u);
}

// The window's end cuts a sequence: accepted when its lead announces two to four bytes and what
// the window holds of it are continuation bytes, in either window.
TEST_F(DetectTest, SequenceCutByTheWindow) {
  const Bytes eleven = "\xC2\xB7" + kFourSequences.substr(0, 9);       // 2 + 3 + 3 + 3
  const Bytes ten = kFourSequences.substr(0, 6) + "\xC2\xB7\xC2\xB7";  // 3 + 3 + 2 + 2
  const Bytes afterLineFeed = "\x41\x80\x0A";  // the high sample begins with 0x80
  struct Cut {
    const char* name;
    Bytes window;  // the twelve bytes the detection looks at, and what follows them
    bool utf8;
  };
  const std::vector<Cut> cuts = {
      {"lead of two", eleven + "\xC3\xA9", true},
      {"lead of three", eleven + "\xE5\xA8\x81", true},
      {"lead of four", eleven + "\xF0\x9F\x98\x80", true},
      {"lead of four and one continuation", ten + "\xF0\x9F\x98\x80", true},
      {"lead of five", eleven + "\xF8\x88\x80\x80\x80", false},
      {"lead FE", eleven + "\xFE\x80\x80\x80\x80\x80\x80", false},
      {"stray continuation", eleven + "\xA9\xC3\xA9", false},
      {"lead then another lead", ten + "\xE5\xE5\xA8\x81", false},
  };
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.name);
    // Plain text between the high bytes does not count in the first window.
    const Detection first = Detect(
        Padded("1984\n\n" + cut.window.substr(0, 5) + " " + cut.window.substr(5) + "\n", 120));
    EXPECT_EQ(first.result == kUtf8, cut.utf8);
    EXPECT_EQ(first.withoutBom, cut.utf8);
    const Detection second = Detect(Padded(afterLineFeed + cut.window + "\n", 120));
    EXPECT_EQ(second.result == kUtf8, cut.utf8);
    EXPECT_EQ(second.withoutBom, cut.utf8);
  }
  // In the second window the bytes below 0x80 count: a lead followed by one is refused, at the
  // window's end as before it.
  const Bytes six = kFourSequences.substr(0, 6);
  EXPECT_EQ(Detect(Padded(afterLineFeed + six + "\xE5\x31", 120)).result, kAnsi);
  EXPECT_EQ(Detect(Padded(afterLineFeed + ten + "\xC3\x7A", 120)).result, kAnsi);
}

// A book whose sample cannot be read is ANSI, whatever its bytes.
TEST(DetectNoInput, AFailedReadGivesAnsi) {
  struct Unreadable final : ByteSource {
    std::uint64_t Size() const override { return 4096; }
    bool ReadAt(std::uint64_t, unsigned char*, std::size_t) override { return false; }
  } source;
  const TextDetection d = DetectTextEncoding(source);
  EXPECT_EQ(d.encoding, TextEncoding::Ansi);
  EXPECT_FALSE(d.withoutBom);
  EXPECT_FALSE(d.big5);
  EXPECT_EQ(TextStart(d), 0u);
}

// ---- the two tests on their own ----

// Eleven bytes of whole sequences: 2 + 3 + 3 + 3.
const Bytes kWindow11 = "\xC2\xB7" + kFourSequences.substr(0, 9);

bool Utf8(const Bytes& bytes) {
  return IsUtf8Sample(reinterpret_cast<const unsigned char*>(bytes.c_str()));
}

TEST(IsUtf8Sample, ByLeadBytePattern) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"empty", "", false},
      {"ascii only", "chapter", false},
      {"two-byte", "\xC3\xA9", true},
      {"cut two-byte", "\xC3", false},
      {"stray continuation", "\x80", false},
      {"continuation where a lead is due", "\xC3\xA9\xA9", false},
      {"ascii inside a sequence", "\xC3\x41", false},
      {"overlong lead accepted", "\xC0\x80", true},
      {"F5 lead accepted", "\xF5\x80\x80\x80", true},
      {"FE owes six", "\xFE\x80\x80\x80\x80\x80\x80", true},
      {"FE with five", "\xFE\x80\x80\x80\x80\x80", false},
      {"FF owes seven", "\xFF\x80\x80\x80\x80\x80\x80\x80", true},
      {"FF with six", "\xFF\x80\x80\x80\x80\x80\x80", false},
      {"stops at zero", "\xC3\xA9\x00\xC3"s, true},
      // Twelve bytes are a whole window: its end may cut a sequence of up to four bytes.
      {"window ends on a lead", kWindow11 + "\xE5", true},
      {"window ends on a five-byte lead", kWindow11 + "\xF8", false},
      {"window ends on a stray continuation", kWindow11 + "\x80", false},
      {"thirteen bytes end on a lead", kWindow11 + "\xC3\xA9\xE5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8(c.bytes), c.expected);
  }
}

TEST(IsUtf8Sample, EarlyEnd) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool expected;
  };
  const Bytes two = "\xE7\xAC\xAC\xE4\xB8\x80";  // two whole sequences, indices 0..5
  const std::vector<Case> cases = {
      {"ascii at index 6 ends the scan", two + "\x31\xC3", true},
      {"ascii at index 5 does not", "\x41\xC3\xA9\xC3\xA9\x31\xC3", false},
      {"ends inside a sequence", two + "\xE7\x31", false},
      {"0x79 ends it", two + "\x79\xC3", true},
      {"0x7A does not", two + "\x7A\xC3", false},
      {"0x7F does not", two + "\x7F\xC3", false},
      {"only after a high byte", "AAAAAAAA\xC3\xA9", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8(c.bytes), c.expected);
  }
}

bool Big5(const Bytes& prefix) {
  // The detector's buffer: 100 sample bytes and a zero after them.
  Bytes sample = Padded(prefix, kSampleBytes);
  sample.resize(kSampleBytes + 1, '\0');
  return LooksLikeBig5(reinterpret_cast<const unsigned char*>(sample.data()));
}

Bytes Repeat(const Bytes& pair, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out += pair;
  return out;
}

TEST(LooksLikeBig5, Counters) {
  const Bytes gbk = "\xC6\xA1";
  const Bytes big5 = "\xA4\xA1";
  struct Case {
    const char* name;
    Bytes prefix;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"nothing counted", "", false},  // no evidence either way is no evidence for Big5
      {"gbk ahead", gbk, false},
      {"D7 is a gbk lead", "\xD7\xA1", false},
      {"C5 and D8 are not", "\xC5\xA1\xD8\xA1", false},
      {"punctuation alone", "\xA1\x40\xA1\x41", true},
      {"tie", gbk + big5, true},
      {"stop after five big5 pairs", Repeat(big5, 5) + Repeat(gbk, 6), true},
      {"stop after five gbk pairs", Repeat(gbk, 5) + Repeat(big5, 6), false},
      {"immediate yes only before the stop", Repeat(gbk, 5) + "\xAA\xA1", false},
      {"punctuation outweighs gbk", gbk + "\xA1\x40\xA1\x5C", true},
      {"trail 0x5D is no punctuation", gbk + "\xA1\x40\xA1\x5D", false},
      {"other leads count nothing", gbk + "\xB0\xA1\xE7\xAC\x81\x40", false},
      {"pairs are not re-aligned", "\xB0\xC6\xA1\xA1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Big5(c.prefix), c.expected);
  }
}

TEST(LooksLikeBig5, LeadAaToAf) {
  const Bytes gbk4 = Repeat("\xC6\xA1", 4);
  struct Case {
    Bytes pair;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"\xAA\xA1", true},  {"\xAF\xFE", true},  {"\xAA\xA0", false},
      {"\xAA\xFF", false}, {"\xA9\xA1", false}, {"\xB0\xA1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pair));
    EXPECT_EQ(Big5(gbk4 + c.pair), c.expected);
  }
  // Counted as Big5 rather than answered at once: ties with one GBK pair.
  EXPECT_TRUE(Big5("\xC6\xA1\xAA\x41"));
}

TEST(LooksLikeBig5, SampleEnd) {
  const Bytes gbk = "\xC6\xA1";
  // The pair at 98 and 99 is the last one looked at; a lead at 99 is never looked at.
  EXPECT_TRUE(Big5(Padded(gbk, 98) + "\xA4\xA1"));
  EXPECT_FALSE(Big5(Padded(gbk, 99) + "\xAA"));
}

}  // namespace
}  // namespace fenmark

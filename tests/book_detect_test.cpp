#include "core/detect/book_detect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/codecs/codepages.h"
#include "core/detect/han_codepage.h"
#include "core/detect/stray_controls.h"
#include "tests/test_support.h"

namespace fenmark {
namespace {

using namespace std::string_literals;
using Bytes = std::string;

constexpr auto kUtf8 = BookEncoding::kUtf8;
constexpr auto kLe = BookEncoding::kUtf16LittleEndian;
constexpr auto kBe = BookEncoding::kUtf16BigEndian;
constexpr auto kGbk = BookEncoding::kGbk;
constexpr auto kBig5 = BookEncoding::kBig5;

BookDetection Detect(const Bytes& sample, bool whole = true) {
  return DetectBookEncoding(reinterpret_cast<const unsigned char*>(sample.data()), sample.size(),
                            whole);
}

Bytes Gbk(const std::u16string& text) {
  Bytes out;
  codepages::AppendGbk(text.data(), text.size(), out);
  return out;
}

Bytes Big5(const std::u16string& text) {
  const int length = static_cast<int>(text.size());
  Bytes out(static_cast<std::size_t>(2 * length), '\0');
  const int written = codepages::EncodeMultiByte(950, text.data(), length, out.data(), 2 * length);
  out.resize(static_cast<std::size_t>(written));
  return out;
}

Bytes Utf16(const std::u16string& text, bool littleEndian) {
  Bytes out;
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    out += littleEndian ? Bytes{low, high} : Bytes{high, low};
  }
  return out;
}

// The opening of a modern novel, in simplified and (by opencc s2t) traditional characters.
const std::u16string kChapter =
    u"第一章 山雨欲来\n"
    u"    他说这是我们的事，大家都知道。可是你看，那个人又来了，他们只好先回去。\n"
    u"    “我不想去，”她说，“天已经黑了，路上还有很多人在等着我们。”\n";
const std::u16string kChapterTraditional =
    u"第一章 山雨欲來\n"
    u"    他說這是我們的事，大家都知道。可是你看，那個人又來了，他們只好先回去。\n"
    u"    “我不想去，”她說，“天已經黑了，路上還有很多人在等著我們。”\n";

struct Row {
  const char* name;
  Bytes sample;
  bool whole;
  BookEncoding encoding;
  unsigned bomBytes;
};

void ExpectRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const BookDetection d = Detect(row.sample, row.whole);
    EXPECT_EQ(d.encoding, row.encoding);
    EXPECT_EQ(d.bomBytes, row.bomBytes);
  }
}

TEST(BookDetectTest, ByteOrderMarkWinsAtAnySize) {
  ExpectRows({
      {"utf-8 mark alone", "\xEF\xBB\xBF", true, kUtf8, 3},
      {"utf-8 mark in 5 bytes",
       "\xEF\xBB\xBF"
       "ab",
       true, kUtf8, 3},
      {"little-endian mark alone", "\xFF\xFE", true, kLe, 2},
      {"big-endian mark alone", "\xFE\xFF", true, kBe, 2},
      // Odd sizes and text that reads otherwise do not outweigh a mark.
      {"little-endian mark in 5 bytes",
       "\xFF\xFE"
       "a\0b"s,
       true, kLe, 2},
      {"big-endian mark before gbk", "\xFE\xFF" + Gbk(kChapter), false, kBe, 2},
      {"utf-8 mark before utf-16", "\xEF\xBB\xBF" + Utf16(kChapter, true), false, kUtf8, 3},
      {"cut utf-8 mark", "\xEF\xBB", true, kGbk, 0},
  });
}

// The legacy detector, looking at 100 bytes only, gets each of these wrong.
TEST(BookDetectTest, LegacyFaultsMended) {
  const Bytes box = Gbk(u"┏━━━━━━━━━━━━━━━━━━━━┓\n┗━━━━━━━━━━━━━━━━━━━━┛\n");
  const Bytes ascii = Bytes(118, '=') + "\r\n";
  // Each unit has no zero byte, so nothing in the first 100 bytes looks like UTF-16.
  const std::u16string cjk =
      u"天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜金生丽"
      u"水玉出昆冈剑号巨阙珠称夜光果珍李柰菜重芥姜\n";
  ExpectRows({
      {"gbk behind a box-drawing banner", box + Gbk(kChapter), true, kGbk, 0},
      {"gbk behind 120 ascii bytes", ascii + Gbk(kChapter), true, kGbk, 0},
      {"12-byte utf-8", "第1章 甲\n", true, kUtf8, 0},
      {"utf-16le without a mark, all han", Utf16(cjk + kChapter, true), true, kLe, 0},
      {"utf-16be without a mark, all han", Utf16(cjk + kChapter, false), true, kBe, 0},
      {"utf-16le, first 100 bytes only", Utf16(cjk, true).substr(0, 100), false, kLe, 0},
      {"utf-16be, first 100 bytes only", Utf16(cjk, false).substr(0, 100), false, kBe, 0},
  });
  EXPECT_EQ(Bytes("第1章 甲\n").size(), 12u);
  EXPECT_EQ(ascii.size(), 120u);
}

TEST(BookDetectTest, GbkAgainstBig5) {
  ExpectRows({
      {"short big5", Big5(u"第一回 話說天下大勢，分久必合，合久必分。"), true, kBig5, 0},
      {"big5 chapter", Big5(kChapterTraditional), true, kBig5, 0},
      {"big5 behind 120 ascii bytes", Bytes(120, '-') + Big5(kChapterTraditional), true, kBig5, 0},
      {"short gbk", Gbk(u"第一回 话说天下大势，分久必合，合久必分。"), true, kGbk, 0},
      // Every pair of these is listed in both code pages, outside private use: only the common
      // characters tell.
      {"gbk, no pair wrong in big5", Gbk(u"他们的事大家都知道我也看见了"), true, kGbk, 0},
      {"big5, no pair wrong in gbk", Big5(u"我說這不是真理要開會"), true, kBig5, 0},
      // Common in neither, but in GBK rows of private use.
      {"big5 of uncommon characters", Big5(u"姨娃恭祝狐炒"), true, kBig5, 0},
      // GBK spells traditional characters in rows that Big5 leaves to private use.
      {"traditional text in gbk", Gbk(kChapterTraditional), true, kGbk, 0},
      {"gbk cut after a lead byte", Gbk(kChapter).substr(0, 41), false, kGbk, 0},
  });
}

TEST(BookDetectTest, Utf8CutByTheSampleOrTheFile) {
  const Bytes text = "第1章 甲\n第2章 乙";
  const Bytes cut = text.substr(0, text.size() - 1);  // inside 乙
  EXPECT_EQ(Detect(cut, false).encoding, kUtf8);
  EXPECT_NE(Detect(cut, true).encoding, kUtf8);
  // Cut after the lead byte and after the second byte alike.
  EXPECT_EQ(Detect(text.substr(0, text.size() - 2), false).encoding, kUtf8);
  EXPECT_NE(Detect(text.substr(0, text.size() - 2), true).encoding, kUtf8);
}

TEST(BookDetectTest, Utf8ForgivesARareStrayByte) {
  Bytes book;
  for (int i = 0; i < 8; ++i)
    book += "    他说这是我们的事，大家都知道。可是你看，那个人又来了。\n";
  const Bytes stray = book + "\xB5\xDA" + book;  // a GBK 第 pasted in
  EXPECT_EQ(Detect(stray).encoding, kUtf8);
  // Not so when the stray bytes are many: a GBK line among few UTF-8 ones.
  EXPECT_EQ(Detect("第一章\n" + Gbk(kChapter)).encoding, kGbk);
  // Overlong forms and surrogates are not UTF-8.
  EXPECT_NE(Detect("\xC0\xAF\xC0\xAF\xC0\xAF").encoding, kUtf8);
  EXPECT_NE(Detect("\xED\xA0\x80\xED\xB0\x80").encoding, kUtf8);
}

TEST(BookDetectTest, PlainTextAndEdges) {
  ExpectRows({
      {"empty", "", true, kUtf8, 0},
      {"ascii", "Chapter 1\r\nIt was a dark and stormy night.\r\n", true, kUtf8, 0},
      // ASCII letters read in pairs look like Han units; without a zero byte it stays ASCII.
      {"ascii letters only", "abcdefghijklmnopqrstuvwxyz", true, kUtf8, 0},
      // Two units in 38 strange as UTF-16, but too few units that only UTF-16 would make.
      {"ascii letters and a gbk word",
       "thequickbrownfoxjumpsoverthelazydog"
       "thequickbrownfoxjumpsoverthelazydog" +
           Gbk(u"中文"),
       true, kGbk, 0},
      {"utf-16le ascii", Utf16(u"Chapter 1\nIt was a dark and stormy night.\n", true), true, kLe,
       0},
      {"utf-16be ascii", Utf16(u"Chapter 1\nIt was a dark and stormy night.\n", false), true, kBe,
       0},
      // A byte left over by a file of odd size is one strange unit among many.
      {"utf-16le odd file", Utf16(kChapter, true) + "x", true, kLe, 0},
      {"utf-16le odd sample", Utf16(kChapter, true) + "x", false, kLe, 0},
  });
}

TEST(BookDetectTest, Utf16SurrogatePairs) {
  // 𠀀 (U+20000) is D840 DC00.
  const std::u16string pair = u"\xD840\xDC00";
  ExpectRows({
      {"pairs", Utf16(kChapter + pair + pair + kChapter, true), true, kLe, 0},
      {"pair cut by the sample", Utf16(kChapter + pair, true).substr(0, 2 * kChapter.size() + 2),
       false, kLe, 0},
  });
  // A pair cut by the end of a whole file is strange.
  EXPECT_NE(Detect(Utf16(u"章節\xD840", true)).encoding, kLe);
  // Lone surrogates are strange; a text of them is no UTF-16.
  const Bytes lone = Utf16(std::u16string(40, u'\xD840') + u"甲", true);
  EXPECT_NE(Detect(lone).encoding, kLe);
}

// The reading of GBK and Big5 by a table of two-byte words counts what the plain reading, one
// character at a time, counts: on every pair of bytes one after the other (each byte before each,
// so that steps of one and two bytes fall at both parities), on the corpus excerpts, each cut at
// an odd and an even length and as the whole text or a sample of a longer one, and on a sample
// long enough that the counts are taken in several stretches.
TEST(BookDetectTest, WordTableReadsAsThePlainLoop) {
  std::vector<Bytes> samples;
  Bytes pairs;
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      pairs += static_cast<char>(first);
      pairs += static_cast<char>(second);
    }
  }
  samples.push_back(pairs);
  samples.push_back(pairs.substr(1));
  // Longer than the word reading counts in one stretch (two million steps and more).
  Bytes longer;
  for (int i = 0; i < 40; ++i) longer += pairs;
  samples.push_back(longer);
  for (const auto& entry : std::filesystem::directory_iterator(FENMARK_TEST_DATA "/corpus")) {
    samples.push_back(test::ReadFile(entry.path().string()).substr(0, 64 * 1024));
  }
  for (const Bytes& sample : samples) {
    for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
      if (sample.size() < cut) continue;
      const auto* bytes = reinterpret_cast<const unsigned char*>(sample.data());
      const std::size_t size = sample.size() - cut;
      for (const unsigned codePage : {936u, 950u}) {
        for (const bool whole : {true, false}) {
          EXPECT_EQ(detect::FitCodePageByWords(codePage, bytes, size, whole),
                    detect::FitCodePagePlain(codePage, bytes, size, whole))
              << codePage << " size " << size << (whole ? " whole" : "");
        }
      }
    }
  }
}

// The count of stray control bytes, sixteen at a time, is the plain one: every byte value at every
// place in a vector and in the tail after the last whole one, runs of line ends, and the corpus
// excerpts at every length up to a few vectors past their start.
TEST(BookDetectTest, StrayControlsCountAsThePlainLoop) {
  std::vector<Bytes> samples;
  for (unsigned value = 0; value < 256; ++value) {
    for (std::size_t place = 0; place < 40; ++place) {
      Bytes sample(40, 'a');
      sample[place] = static_cast<char>(value);
      samples.push_back(sample);
    }
  }
  Bytes controls;
  for (unsigned value = 0; value < 0x21; ++value) controls += static_cast<char>(value);
  samples.push_back(controls + controls + controls);
  samples.push_back(Bytes(100, '\n'));
  for (const auto& entry : std::filesystem::directory_iterator(FENMARK_TEST_DATA "/corpus")) {
    const Bytes text = test::ReadFile(entry.path().string()).substr(0, 4096);
    for (std::size_t size = 0; size <= std::min<std::size_t>(text.size(), 80); ++size) {
      samples.push_back(text.substr(0, size));
    }
    samples.push_back(text);
  }
  for (const Bytes& sample : samples) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(sample.data());
    ASSERT_EQ(detect::CountStrayControls(bytes, sample.size()),
              detect::CountStrayControlsPlain(bytes, sample.size()))
        << "sample " << &sample - samples.data() << " of " << sample.size() << " bytes";
  }
}

// The excerpts of real books, whole and as the first 4 KB of a longer file; the encoding is the
// name's second part (sanguo.utf16be-bom.lf.txt).
TEST(BookDetectTest, CorpusExcerpts) {
  const std::map<std::string, BookDetection> byName = {
      {"utf8", {kUtf8, 0}},      {"utf8-bom", {kUtf8, 3}}, {"utf16le", {kLe, 0}},
      {"utf16le-bom", {kLe, 2}}, {"utf16be", {kBe, 0}},    {"utf16be-bom", {kBe, 2}},
      {"gbk", {kGbk, 0}}};
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FENMARK_TEST_DATA "/corpus")) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::size_t dot = name.find('.');
    const auto expected = byName.find(name.substr(dot + 1, name.find('.', dot + 1) - dot - 1));
    ASSERT_NE(expected, byName.end());
    const Bytes book = test::ReadFile(entry.path().string());
    for (const bool whole : {true, false}) {
      const BookDetection d = Detect(whole ? book : book.substr(0, 4096), whole);
      EXPECT_EQ(d.encoding, expected->second.encoding);
      EXPECT_EQ(d.bomBytes, expected->second.bomBytes);
    }
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace fenmark

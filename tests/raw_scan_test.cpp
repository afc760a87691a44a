// The raw-byte scan against the decode-everything reference: every heading, offset, length, line
// and block end the same, for both rule sets, in every encoding, with the book in memory and read
// from a source. The fixtures aim at the places where bytes and decoded text part ways: block
// edges, long lines, line ends cut by a block, ill-formed bytes, a book cut inside a character.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "api/book_open.h"
#include "core/decode/block_decoder.h"
#include "core/parse/extended/rules.h"
#include "tests/scan_both_ways.h"
#include "tests/test_support.h"

namespace fenmark {
namespace {

using test::Encoded;
using test::ScanBothWays;

const BlockCodec kUtf8{BlockCodec::Kind::kMultiByte, kCodePageUtf8};
const BlockCodec kGbk{BlockCodec::Kind::kMultiByte, kCodePageGbk};
const BlockCodec kBig5{BlockCodec::Kind::kMultiByte, kCodePageBig5};
const BlockCodec kUtf16Le{BlockCodec::Kind::kUtf16LittleEndian, 0};
const BlockCodec kCodecs[] = {kUtf8, kGbk, kBig5, kUtf16Le};
const HeadingRules kRules[] = {HeadingRules::kLegacy, HeadingRules::kExtended};

void ExpectSameAsReference(const std::string& bytes, const BlockCodec& codec,
                           const std::string& name) {
  for (const HeadingRules rules : kRules) {
    BookLayout layout;
    layout.codec = codec;
    layout.rules = rules;
    const test::BothWays both = ScanBothWays(bytes, layout);
    const std::string where = name + (rules == HeadingRules::kLegacy ? " legacy" : " extended") +
                              " code page " + std::to_string(codec.codePage);
    EXPECT_EQ(both.fromSource, both.reference) << where << " (read from a source)";
    EXPECT_EQ(both.inPlace, both.reference) << where << " (in memory)";
  }
}

void ExpectSameInEveryCodec(const std::u16string& text, const std::string& name) {
  for (const BlockCodec& codec : kCodecs) ExpectSameAsReference(Encoded(text, codec), codec, name);
}

std::u16string Repeat(std::u16string_view piece, std::size_t times) {
  std::u16string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Every *.txt of a directory, each with the encoding detected: the same headings both ways.
void ExpectBooksSameAsReference(const std::string& directory) {
  std::size_t headings = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.path().extension() != ".txt") continue;
    const std::string bytes = test::ReadFile(entry.path().string());
    MemorySource source(bytes.data(), bytes.size());
    const api::BookFormat format = api::DetectBookFormat(source);
    for (const HeadingRules rules : kRules) {
      BookLayout layout = format.layout;
      layout.rules = rules;
      const test::BothWays both = ScanBothWays(bytes, layout);
      headings += both.reference.headings.size();
      EXPECT_EQ(both.fromSource, both.reference) << entry.path();
      EXPECT_EQ(both.inPlace, both.reference) << entry.path();
    }
  }
  EXPECT_GT(headings, 0u) << directory;
}

TEST(RawScan, BundledBooksAsTheReferenceScansThem) {
  ExpectBooksSameAsReference(std::string(FENMARK_TEST_DATA) + "/corpus");
}

// Whole novels, where CI has them (FENMARK_DEV_BOOKS: a directory of them).
TEST(RawScan, DevelopmentBooksWhenGiven) {
  const char* directory = std::getenv("FENMARK_DEV_BOOKS");
  if (directory == nullptr || directory[0] == '\0') GTEST_SKIP() << "FENMARK_DEV_BOOKS not set";
  ExpectBooksSameAsReference(directory);
}

// Headings of every kind the rules take, and lines that only look like them.
const std::u16string kHeadings =
    u"第一卷 风起\n　　第一章 血尸\r\n正文第二章 归来\n第三章:夜\u3000\u3000他走了很远。\n"
    u"他是第一个到的。\n第 四 \n 章 分行\n序章\n楔子 旧事\n1.失业\n2.再就业\n浮生尽之第五章\n"
    u"浮生尽之第十章 一个很长很长的标题在这里写着\n星野 三\n第六章 重复\n第六章 "
    u"重复\n\t第七章\t制表\n\u00A0第八章 不间断\n【12】括号\n"
    u"我与地坛（代序）\n时光之末   后记\n日出东方\u3000\nChapter 12\n卷二 山河\n番外三 "
    u"后记\n尾声\n第九回 争宠爱金莲惹气　　正文在此一直写下去\n";

TEST(RawScan, HeadingsAfterFillerOfEveryLengthAroundABlockEnd) {
  // Filler lines that put each heading's 第, its lead-in and its line end on both sides of the
  // first block's end, in steps of one unit.
  for (std::size_t filler = kBlockBytes / 3 - 24; filler < kBlockBytes / 3 + 8; ++filler) {
    ExpectSameInEveryCodec(Repeat(u"甲", filler) + u"\n" + kHeadings + Repeat(u"乙", 40) + u"\n",
                           "CJK filler " + std::to_string(filler));
  }
  for (std::size_t filler = kBlockBytes - 40; filler < kBlockBytes + 8; ++filler) {
    ExpectSameInEveryCodec(std::u16string(filler, u'x') + u"\n" + kHeadings,
                           "ASCII filler " + std::to_string(filler));
  }
}

TEST(RawScan, StartersThatNeedWhatFollows) {
  // A numeral begins a heading only before white space, a mark or the line's end, a prologue
  // word's first character or a half only as the word's start: headings that begin so, among
  // short lines that begin with the same characters and no shape (the formal 陆 as a name).
  const std::u16string prose =
      u"陆小凤笑了\n\n一个人走了\n\n两人\n\n后来他走了\n\n大家都笑了\n\n上面写着字\n\n最后\n\n"
      u"自己\n\n" +
      Repeat(u"　　他走了很远。\n\n", 6);
  const std::u16string numerals = u"一二三四五六七八九";
  std::u16string di = u"自序\n\n" + prose + u"上卷 春\n\n";
  std::u16string numbered;
  for (std::size_t i = 0; i < 9; ++i) {
    di += u"第" + numerals.substr(i, 1) + u"章 风起\n\n" + prose;
    numbered += numerals.substr(i, 1) + u"、风起\n\n" + prose;
  }
  di += u"大结局 再见\n\n" + prose + u"后记\n\n" + prose + u"后来（代序）\n\n" + prose;
  numbered += u"十\n\n" + prose + u"十一 风起\n\n" + prose + u"十二．风起\n\n" + prose;
  ExpectSameInEveryCodec(di, "starters in a 第 book");
  ExpectSameInEveryCodec(numbered, "starters in a numbered book");
}

TEST(RawScan, LinesLongerThanABlock) {
  // A line end, CR, CR LF or U+2029, at each place near the ends of the blocks a long line is
  // read in; the heading after it must keep its line number and offset.
  const std::u16string ends[] = {u"\n", u"\r", u"\r\n", u"\u2029"};
  for (const std::u16string& end : ends) {
    for (std::size_t length :
         {kBlockBytes - 9, kBlockBytes - 2, kBlockBytes - 1, kBlockBytes, kBlockBytes + 1,
          2 * kBlockBytes - 1, 2 * kBlockBytes, 3 * kBlockBytes + 5}) {
      ExpectSameInEveryCodec(u"第一章 开始\n" + std::u16string(length, u'x') + end + kHeadings,
                             "long ASCII line " + std::to_string(length));
      ExpectSameInEveryCodec(
          u"第一章 开始\n第二章 " + std::u16string(length, u'y') + end + kHeadings,
          "long heading line " + std::to_string(length));
    }
    for (std::size_t length : {kBlockBytes / 3 - 1, kBlockBytes / 3, kBlockBytes / 2,
                               kBlockBytes / 2 + 1, kBlockBytes}) {
      ExpectSameInEveryCodec(u"前言\n" + Repeat(u"字", length) + end + kHeadings,
                             "long CJK line " + std::to_string(length));
    }
  }
}

TEST(RawScan, BytesTheDecoderRefusesOrRepairs) {
  struct Case {
    const char* name;
    BlockCodec codec;
    std::string bytes;
  };
  const std::string utf8 = Encoded(kHeadings, kUtf8);
  const std::string gbk = Encoded(kHeadings, kGbk);
  const Case cases[] = {
      {"UTF-8 cut before LF", kUtf8,
       "\xE7\xAC\n" + utf8 + "\xE7\n\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0\n"},
      {"UTF-8 ill-formed line starts", kUtf8,
       "\x80\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0\n\xC0\xAF" + utf8},
      {"UTF-8 book cut inside its last character", kUtf8, utf8 + "第十章\xE7\xAC"},
      {"UTF-8 heading cut at the book's end", kUtf8, utf8 + "\xE7\xAC\xAC"},
      {"UTF-8 surrogate and 4-byte lines", kUtf8,
       "\xF0\x9F\x98\x80第一章\n\xED\xA0\x80第二章\n" + utf8},
      {"GBK lead byte before LF", kGbk, "\xB5\n" + gbk + "\xB5\xDA\n\x81\n"},
      {"GBK unlisted pair at line start", kGbk, "\x81\x20\xB5\xDA\xD2\xBB\xD5\xC2\n" + gbk},
      // A 第 after a space or a colon is decoded from itself: the bytes before may not be.
      {"UTF-8 cut sequence before a space or a colon", kUtf8,
       "\xE2\x80 第一章\n目录\xE7:第二章 冒号\n前言 第三章 空格\n" + utf8},
      {"Big5 unlisted pair before a space", kBig5,
       "\x81\x20\xB2\xC4\xA4\x40\xB3\xB9\n\xA4\x40:\xB2\xC4\xA4\x47\xB3\xB9\n" +
           Encoded(kHeadings, kBig5)},
      {"GBK book cut inside its last character", kGbk, gbk + "\xB5"},
      {"GBK tail of lead bytes only", kGbk, gbk + std::string(5000, '\xB5')},
      {"zero bytes", kUtf8, std::string("\0第一章\0\n", 12) + utf8},
      {"only a line end", kUtf8, "\n"},
      // A CR at the very end may begin a CR LF whose LF is past the book.
      {"book that ends in a CR", kUtf8, utf8 + "\n\r"},
      {"GBK book that ends in a CR", kGbk, gbk + "\r"},
      {"only a CR", kUtf8, "\r"},
      {"nothing", kUtf8, ""},
  };
  for (const Case& c : cases) ExpectSameAsReference(c.bytes, c.codec, c.name);
}

TEST(RawScan, SchemesTheSampleDecides) {
  // A numbered book, a book of bare title lines between blank lines (every line judged), and a
  // book whose scheme shows only past its first bytes.
  std::u16string numbered;
  std::u16string standalone;
  const std::u16string numerals = u"一二三四五六七八九";
  std::u16string titled;
  std::u16string titledInDigits;
  auto chinese = [&numerals](std::size_t n) {
    std::u16string tens = n < 10 ? u"" : n < 20 ? u"十" : numerals.substr(n / 10 - 1, 1) + u"十";
    return n % 10 == 0 ? tens : tens + numerals.substr(n % 10 - 1, 1);
  };
  for (std::size_t i = 1; i <= 40; ++i) {
    titled += u"星野 " + chinese(i) + u"\n" + Repeat(u"他走了很远。", 12) + u"\n短句收尾　三\n";
    // Title numerals in digits after U+3000 (whose last byte in Big5 is 0x40), and lines that
    // end in digits after a date's or a time's mark or a space.
    const std::string digits = std::to_string(i);
    const std::u16string day(digits.begin(), digits.end());
    titledInDigits += u"星野　" + day + u"\n\n" + Repeat(u"　　他走了很远，很远。\n\n", 4) +
                      u"更新时间:2007-11-" + day + u"\n时间12:" + day + u"\n字数 3000\n\n";
    const std::string number = std::to_string(100 + i).substr(1);
    numbered += u"\n0" + std::u16string(number.begin(), number.end()) + u" 标题\n" +
                Repeat(u"正文很长的一段。", 20) + u"\n";
    standalone +=
        u"\n\n山河" + numerals.substr(i % 9, 1) + u"\n\n" + Repeat(u"正文很长的一段。", 20) + u"\n";
  }
  ExpectSameInEveryCodec(numbered, "numbered");
  ExpectSameInEveryCodec(titled, "title numerals");
  ExpectSameInEveryCodec(titledInDigits, "title numerals in digits");
  ExpectSameInEveryCodec(standalone, "standalone titles");
  ExpectSameInEveryCodec(Repeat(u"正文很长的一段。\n", 70000) + kHeadings, "late headings");
  // A part named alone (第三部分) is a heading when a blank line sets it off; the line before
  // it is blank, or not, only in its white space: it is judged from its first characters (past
  // the sample, where lines are judged on their bytes).
  const std::u16string befores[] = {
      u"　　", u"\u2003 \t\u00A0", Repeat(u" ", 12) + u"x", Repeat(u"\u3000", 7) + u"。", u"\u2028",
      u"x"};
  for (const std::u16string& before : befores) {
    ExpectSameInEveryCodec(Repeat(u"正文很长的一段。\n", 70000) + u"第一章 开始\n他说。\n" +
                               before + u"\n第三部分\n" + Repeat(u"正文很长的一段。", 20) + u"\n",
                           "a part named alone after white space");
  }
}

TEST(RawScan, BareTitlesDecidedOverTheWholeBook) {
  // Bare titles between blank lines through a book longer than the sample: the scheme is decided
  // once the whole book is seen, and each title must come out at its own byte and line.
  const std::u16string numerals = u"一二三四五六七八九";
  std::u16string text;
  std::vector<std::size_t> titleAt;
  std::vector<std::u16string> titles;
  for (std::size_t i = 0; i < 40; ++i) {
    // Indented as fan fiction's are: the heading starts at the title, not at the line.
    text += u"\n\n　　";
    titleAt.push_back(text.size());
    titles.push_back(u"山河" + numerals.substr(i % 9, 1) + numerals.substr(i / 9, 1));
    text += titles.back() + u"\n\n" + Repeat(Repeat(u"正文很长的一段。", 20) + u"\n", 48);
  }
  for (const BlockCodec& codec : kCodecs) {
    const std::string bytes = Encoded(text, codec);
    ASSERT_GT(bytes.size(), extended::kSchemeSampleBytes + kBlockBytes);
    BookLayout layout;
    layout.codec = codec;
    layout.rules = HeadingRules::kExtended;
    const test::BothWays both = ScanBothWays(bytes, layout);
    const std::string where = "code page " + std::to_string(codec.codePage);
    EXPECT_EQ(both.fromSource, both.reference) << where;
    EXPECT_EQ(both.inPlace, both.reference) << where;
    ASSERT_EQ(both.inPlace.headings.size(), titles.size()) << where;
    for (std::size_t i = 0; i < titles.size(); ++i) {
      const test::CoreHeading& found = both.inPlace.headings[i];
      const std::u16string_view before(text.data(), titleAt[i]);
      EXPECT_EQ(found.text, titles[i]) << where;
      EXPECT_EQ(found.offset, Encoded(before, codec).size()) << where << " " << i;
      EXPECT_EQ(found.length, Encoded(titles[i], codec).size()) << where << " " << i;
      EXPECT_EQ(found.line, std::count(before.begin(), before.end(), u'\n') + 1u) << where;
    }
  }
}

TEST(RawScan, HeadingsAllThroughABookOfManyWindows) {
  // A book read from a file is walked in windows that move on as it goes: the lines still to be
  // judged are decoded before a move and the line ends found again after it. Headings, their
  // neighbours, every kind of line end and lines longer than a block all through a book that
  // moves the window several times, at places that the varying lines spread around (every other
  // line a heading, so that moves come right after one).
  const std::u16string ends[] = {u"\n", u"\r\n", u"\u2029", u"\r"};
  std::u16string text;
  for (std::size_t i = 0; text.size() < 600 * 1024; ++i) {
    const std::u16string& end = ends[i % 4];
    std::u16string number;
    for (const char digit : std::to_string(i + 1)) number += static_cast<char16_t>(digit);
    text += u"第" + number + u"章 风起" + end;
    if (i % 3 == 0) text += end;  // a blank line after the heading now and then
    text += u"　　" + Repeat(u"他走了很远。", 20 + i % 37) + end;
    if (i % 40 == 7) text += u"第" + Repeat(u"长", 6000) + end;  // past a block
  }
  ExpectSameInEveryCodec(text, "headings through many windows");
}

TEST(RawScan, RunsOfBlankLinesAcrossWindowMoves) {
  // Blank lines are told from their first bytes without moving the window: runs of them of every
  // length up to a dozen, LF and CR LF (and a lone CR, which is no blank line's CR LF), before
  // and after headings and short titles, spread so that moves fall inside runs and between a
  // heading and the blank line after it.
  const std::u16string ends[] = {u"\n", u"\r\n", u"\r"};
  std::u16string text;
  for (std::size_t i = 0; text.size() < 600 * 1024; ++i) {
    const std::u16string& end = ends[i % 3];
    std::u16string number;
    for (const char digit : std::to_string(i + 1)) number += static_cast<char16_t>(digit);
    text += (i % 2 == 0 ? u"第" + number + u"章 风起" : u"星野变 " + number) + end;
    for (std::size_t blank = 0; blank < i % 13; ++blank) text += ends[(i + blank) % 2];
    text += u"　　" + Repeat(u"他走了很远。", 10 + i % 53) + end;
  }
  ExpectSameInEveryCodec(text, "runs of blank lines");
}

// The first pass's figures (the lines that end it first among them) and then every heading, as
// the reference finds them.
void ExpectSameFirstPass(const std::string& bytes, const BookLayout& layout,
                         const std::string& where) {
  const test::FirstPasses passes = test::ObserveBothWays(bytes, layout);
  ASSERT_FALSE(passes.reference.empty()) << where;
  EXPECT_EQ(passes.fromSource, passes.reference) << where << " (first pass, read from a source)";
  EXPECT_EQ(passes.inPlace, passes.reference) << where << " (first pass, in memory)";
  const test::BothWays both = ScanBothWays(bytes, layout);
  EXPECT_EQ(both.fromSource, both.reference) << where << " (read from a source)";
  EXPECT_EQ(both.inPlace, both.reference) << where << " (in memory)";
}

TEST(RawScan, IndentsOfEveryWidth) {
  // Spaces are skipped four at a time, then one by one, and U+3000 and TABs among them: headings
  // and paragraphs behind every width of indent up to eleven, and lines of white space alone.
  std::u16string text;
  std::size_t chapters = 0;
  for (std::size_t width = 0; width < 12; ++width) {
    for (const std::u16string& more :
         {std::u16string(), std::u16string(u"　"), std::u16string(u"\t")}) {
      const std::u16string indent = std::u16string(width, u' ') + more;
      // 一 … 九十九: the characters right after the indent are a pair in GBK and Big5.
      const std::size_t n = ++chapters;
      const std::u16string digits = u"零一二三四五六七八九";
      std::u16string number = n >= 20 ? digits.substr(n / 10, 1) + u"十" : n >= 10 ? u"十" : u"";
      if (n % 10 != 0 || n < 10) number += digits.substr(n % 10, 1);
      text += u"\n" + indent + u"第" + number + u"章 风起\n\n";
      text += indent + Repeat(u"他走了很远。", 3) + u"\n" + indent + u"\n";
    }
  }
  for (const BlockCodec& codec : kCodecs) {
    BookLayout layout;
    layout.codec = codec;
    layout.rules = HeadingRules::kExtended;
    const test::BothWays both = ScanBothWays(Encoded(text, codec), layout);
    const std::string where = "code page " + std::to_string(codec.codePage);
    EXPECT_EQ(both.reference.headings.size(), chapters) << where;
    EXPECT_EQ(both.fromSource, both.reference) << where << " (read from a source)";
    EXPECT_EQ(both.inPlace, both.reference) << where << " (in memory)";
  }
}

TEST(RawScan, TheSampleEndsAnywhere) {
  // The lines that decide the scheme are those of the blocks read until one reaches the end of
  // the sample, the last of them read as if the book ended there; the raw pass finds that end
  // from the bytes. Shortened samples end at every place in a book of bare titles, title
  // numerals and 第 headings, among every kind of line end, lines of white space alone (U+2003 is
  // no indent), lines longer than a block and blank runs: the scheme, and so every heading, is
  // the reference's.
  const std::u16string ends[] = {u"\n", u"\r\n", u"\u2029", u"\r"};
  const std::u16string numerals = u"一二三四五六七八九十";
  std::u16string text;
  for (std::size_t i = 0; text.size() < 40 * 1024; ++i) {
    const std::u16string& end = ends[i % 4];
    const std::u16string numeral = numerals.substr(i % 10, 1);
    switch (i % 4) {
      case 0:
        text += end + u"　　山" + numeral + u"河" + end + end;
        break;
      case 1:
        text += u"星野变 " + numeral + end;
        break;
      case 2:
        text += u"　\u2003 " + end + u"第" + numeral + u"章 风起" + end;
        break;
      default:
        text += u"“好。”" + end + end + end;
    }
    text += u"　　" + Repeat(u"他走了很远。", 3 + i % 17) + end;
    if (i % 9 == 4) text += Repeat(u"长", 6000) + end;
  }
  // And a book whose first block ends in a CR after a line end: the next block starts at the
  // CR's line, which it reads again whole, and so does every block after it.
  const std::u16string cut = Repeat(u"a", 5000) + u"\n" + Repeat(u"a", 5238) + u"\r\n";
  std::u16string afterCut = cut;
  for (std::size_t i = 0; afterCut.size() < 40 * 1024; ++i)
    afterCut += (i % 7 == 0 ? u"\n山" + numerals.substr(i % 10, 1) + u"河\n\n" : u"b\n") +
                Repeat(u"cd", 1 + i % 20) + u"\r\n";
  std::vector<std::uint64_t> samples;
  for (std::uint64_t bytes = 1; bytes < 3 * kBlockBytes; bytes += 509) samples.push_back(bytes);
  for (std::uint64_t block = 1; block <= 3; ++block) {
    for (std::uint64_t near = 0; near < 7; ++near)
      samples.push_back(block * kBlockBytes + near - 3);
  }
  for (const BlockCodec& codec : kCodecs) {
    for (const std::u16string* book : {&text, &afterCut}) {
      const std::string bytes = Encoded(*book, codec);
      for (const std::uint64_t sample : samples) {
        BookLayout layout;
        layout.codec = codec;
        layout.rules = HeadingRules::kExtended;
        layout.schemeSampleBytes = sample;
        const std::string where = "code page " + std::to_string(codec.codePage) + " sample " +
                                  std::to_string(sample) + (book == &text ? "" : " (CR cut)");
        ExpectSameFirstPass(bytes, layout, where);
      }
    }
  }
}

TEST(RawScan, TheSampleEndsInsideAHeadingLine) {
  // The first block is the whole sample, and it ends right before the 第 of a heading led by a
  // site's words: the first pass sees the line cut there (no candidate), the second the whole
  // line (a heading). The second pass asks its gate of the line itself, not the first's record.
  for (const BlockCodec& codec : {kUtf8, kGbk, kBig5}) {
    const std::string lead = Encoded(u"VIP章節 ", codec);
    std::string bytes;
    while (bytes.size() + 100 + lead.size() < kBlockBytes) bytes += std::string(99, 'a') + "\n";
    bytes += std::string(kBlockBytes - lead.size() - bytes.size() - 1, 'b') + "\n" + lead;
    bytes += Encoded(u"第1章 出发\n" + Repeat(u"他走了很远。", 40) + u"\n第2章 归来\n", codec);
    BookLayout layout;
    layout.codec = codec;
    layout.rules = HeadingRules::kExtended;
    layout.schemeSampleBytes = 100;
    const std::string where = "code page " + std::to_string(codec.codePage);
    const test::BothWays both = ScanBothWays(bytes, layout);
    ASSERT_EQ(both.reference.headings.size(), 2u) << where << both.reference;
    EXPECT_EQ(both.fromSource, both.reference) << where << " (read from a source)";
    EXPECT_EQ(both.inPlace, both.reference) << where << " (in memory)";
  }
}

TEST(RawScan, TheFirstPassAcrossWindowMoves) {
  // The usual sample of a book read from a source spans several moves of the window it is read
  // into; samples that end just before and after a move and the sample's own end. Bare titles
  // and 第 headings among paragraphs of varying length, blank runs and lines of white space.
  std::u16string text;
  for (std::size_t i = 0; text.size() < 400 * 1024; ++i) {
    const std::u16string numeral = std::u16string(1, u"一二三四五六七八九十"[i % 10]);
    text += i % 3 == 0 ? u"\n\n　　山" + numeral + u"河\n\n" : u"第" + numeral + u"章 风起\n";
    for (std::size_t blank = 0; blank < i % 5; ++blank) text += i % 2 == 0 ? u"\n" : u"　 \r\n";
    text += u"　　" + Repeat(u"他走了很远。", 5 + i % 61) + u"\n";
  }
  for (const BlockCodec& codec : {kUtf8, kGbk, kBig5}) {
    const std::string bytes = Encoded(text, codec);
    for (const std::uint64_t sample :
         {std::uint64_t{250 * 1024}, std::uint64_t{262 * 1024}, std::uint64_t{520 * 1024},
          std::uint64_t{extended::kSchemeSampleBytes}}) {
      BookLayout layout;
      layout.codec = codec;
      layout.rules = HeadingRules::kExtended;
      layout.schemeSampleBytes = sample;
      ExpectSameFirstPass(
          bytes, layout,
          "code page " + std::to_string(codec.codePage) + " sample " + std::to_string(sample));
    }
  }
}

TEST(RawScan, SchemeThatBeginsPastTheSample) {
  // A 第 book whose last volume takes title-numeral headings past the sample: the new scheme's
  // first lines wait until its steps are made, the headings after a run that never makes them
  // wait only until it is dropped, and every heading comes in book order at its own place.
  const std::u16string filler = Repeat(Repeat(u"正文很长的一段。", 20) + u"\n", 12);
  std::u16string head;
  for (int i = 0; i < 60; ++i)
    head += u"\n第" + std::u16string(1, u"一二三四五六七八九十"[i % 10]) + u"章 古\n\n" + filler;
  while (head.size() < extended::kSchemeSampleBytes) head += filler;
  struct Case {
    const char* name;
    std::vector<std::u16string> tail;      // heading lines past the sample, filler between
    std::vector<std::u16string> expected;  // the headings found past the sample, in order
  };
  // A run waits behind no more than 32 headings: then what it held is dropped and handed on, and
  // its later steps are a run of their own.
  Case capped{"a run held back by more headings than the cap", {u"金甲 一"}, {}};
  for (int i = 100; i < 140; ++i) {
    const std::string digits = std::to_string(i);
    const std::u16string chapter = u"第" + std::u16string(digits.begin(), digits.end()) + u"章 后";
    capped.tail.push_back(chapter);
    capped.expected.push_back(chapter);
  }
  for (const char16_t* step : {u"金甲 二", u"金甲 三", u"金甲 四"}) {
    capped.tail.emplace_back(step);
    capped.expected.emplace_back(step);
  }
  const Case cases[] = {
      capped,
      {"a stem with five steps, a volume among them, then a part with a new stem",
       {u"星野 一", u"星野 二", u"第二卷 新", u"星野 三", u"星野 四", u"星野 五", u"金甲 一",
        u"金甲 二"},
       {u"星野 一", u"星野 二", u"第二卷 新", u"星野 三", u"星野 四", u"星野 五", u"金甲 一",
        u"金甲 二"}},
      {"a stem of three steps holds the chapters after it back, then is dropped",
       {u"金甲 一", u"第九十章 后", u"金甲 二", u"金甲 三", u"第九十一章 后"},
       {u"第九十章 后", u"第九十一章 后"}},
      {"a stem that begins again is a list",
       {u"金甲 一", u"金甲 二", u"金甲 一", u"金甲 二", u"第九十章 后"},
       {u"第九十章 后"}},
  };
  for (const Case& c : cases) {
    std::u16string text = head;
    for (const std::u16string& line : c.tail) text += u"\n" + line + u"\n\n" + filler;
    for (const BlockCodec& codec : kCodecs) {
      BookLayout layout;
      layout.codec = codec;
      layout.rules = HeadingRules::kExtended;
      const test::BothWays both = ScanBothWays(Encoded(text, codec), layout);
      const std::string where =
          std::string(c.name) + " code page " + std::to_string(codec.codePage);
      EXPECT_EQ(both.fromSource, both.reference) << where;
      EXPECT_EQ(both.inPlace, both.reference) << where;
      std::vector<std::u16string> late;
      std::uint64_t lastOffset = 0;
      for (const test::CoreHeading& found : both.inPlace.headings) {
        EXPECT_GE(found.offset, lastOffset) << where;
        lastOffset = found.offset;
        if (found.offset >= Encoded(head, codec).size()) late.push_back(found.text);
      }
      EXPECT_EQ(late, c.expected) << where;
    }
  }
}

TEST(RawScan, LineEndsInStretchesWithoutHeadings) {
  // Blocks that hold no heading are counted from their bytes: their line ends must count as the
  // decoded text's do, a CR LF cut by a block's end as one.
  const std::u16string ends[] = {u"\r\n", u"\r", u"\n", u"\u2029", u"\r\r\n"};
  for (const std::u16string& end : ends) {
    for (const std::u16string line : {u"正文很长的一段。", u"正文很长的一段", u"x"}) {
      ExpectSameInEveryCodec(
          Repeat(line + end, 5000) + kHeadings + Repeat(line + end, 3000) + kHeadings,
          "filler lines");
    }
  }
}

}  // namespace
}  // namespace fenmark

namespace fenmark {
namespace {

// A book in memory that counts what is copied out of it.
class CountingMemory final : public ByteSource {
 public:
  explicit CountingMemory(const std::string& bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(std::uint64_t offset, unsigned char* out, std::size_t count) override {
    copied += count;
    std::memcpy(out, bytes_.data() + offset, count);
    return true;
  }
  const unsigned char* InPlace() const override {
    return reinterpret_cast<const unsigned char*>(bytes_.data());
  }
  std::size_t copied = 0;

 private:
  const std::string& bytes_;
};

class CountingSink final : public HeadingSink {
 public:
  bool OnHeading(const Heading&) override {
    ++headings;
    return true;
  }
  std::size_t headings = 0;
};

TEST(RawScan, ABookInMemoryIsScannedWhereItLies) {
  // Two megabytes of chapters: what is copied out of the caller's bytes stays a few reads ahead
  // for a heading's line end and the book's last bytes, whatever the book's size.
  const std::u16string chapter = u"第一章 开始\n" + Repeat(u"正文很长的一段。\n", 400);
  for (const BlockCodec& codec : {kUtf8, kGbk, kBig5}) {
    const std::string bytes =
        Encoded(Repeat(chapter, 2 * 1024 * 1024 / (3 * chapter.size())), codec);
    for (const HeadingRules rules : kRules) {
      CountingMemory book(bytes);
      CountingSink sink;
      BookLayout layout;
      layout.codec = codec;
      layout.rules = rules;
      ASSERT_EQ(ScanBook(book, layout, sink), ScanStatus::kDone);
      EXPECT_GT(sink.headings, 100u);
      EXPECT_LT(book.copied, 8 * 1024u) << codec.codePage;
    }
  }
}

}  // namespace
}  // namespace fenmark

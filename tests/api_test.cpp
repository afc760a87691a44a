// The modern C API: exact offsets, lengths and line numbers in every encoding, file and memory
// alike, the hierarchy, stopping, and the argument and open errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/codecs/codepages.h"
#include "core/text/unicode.h"
#include "fenmark.h"
#include "tests/test_support.h"

namespace fenmark::test {
namespace {

using Got = ApiHeading;

enum class Enc { Utf8Bom, Utf8, Utf16LeBom, Utf16BeBom, Gbk };

std::string Encode(std::u16string_view text, Enc enc) {
  std::string out;
  switch (enc) {
    case Enc::Gbk:
      codepages::AppendGbk(text.data(), text.size(), out);
      break;
    case Enc::Utf8:
    case Enc::Utf8Bom:
      AppendUtf8(text, out);
      break;
    default:
      for (const char16_t u : text) {
        const char lo = static_cast<char>(u & 0xFF);
        const char hi = static_cast<char>(u >> 8);
        out += enc == Enc::Utf16BeBom ? hi : lo;
        out += enc == Enc::Utf16BeBom ? lo : hi;
      }
  }
  return out;
}

struct Collected {
  std::vector<Got> headings;
  int stopAfter = -1;
};

// The expected headings below are the legacy rules'.
const fenmark_options kLegacy = test::RulesOptions(FENMARK_RULES_LEGACY);

int Collect(const fenmark_heading* h, void* user) {
  auto* c = static_cast<Collected*>(user);
  c->headings.push_back(
      {h->text, h->volume, h->part, h->level, h->offset, h->length, h->line, h->chapter});
  return static_cast<int>(c->headings.size()) == c->stopAfter ? 1 : 0;
}

// A book made of pieces; remembers each heading's first byte, its line and its own bytes.
struct Book {
  explicit Book(Enc e) : enc(e) {
    if (e == Enc::Utf8Bom) bytes = "\xEF\xBB\xBF";
    if (e == Enc::Utf16LeBom) bytes = "\xFF\xFE";
    if (e == Enc::Utf16BeBom) bytes = "\xFE\xFF";
  }
  Book& Text(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char16_t u = text[i];
      if (u == u'\n' && !(i > 0 && text[i - 1] == u'\r')) ++line;
      if (u == u'\r' || u == u'\u2029') ++line;
    }
    bytes += Encode(text, enc);
    return *this;
  }
  // line without its line end, then the line end.
  Book& Heading(std::u16string_view heading, std::u16string_view lineEnd, const char* volume,
                const char* part, int level) {
    std::string utf8;
    AppendUtf8(heading, utf8);
    expected.push_back(
        {utf8, volume, part, level, bytes.size(), Encode(heading, enc).size(), line, ""});
    return Text(heading).Text(lineEnd);
  }
  Enc enc;
  std::string bytes;
  std::uint64_t line = 1;
  std::vector<Got> expected;
};

constexpr int kVolume = FENMARK_VOLUME;
constexpr int kPart = FENMARK_PART;
constexpr int kChapter = FENMARK_CHAPTER;

constexpr std::size_t kLongHeading = 5;

// Volumes, parts and chapters under every line end, with filler that spreads them over several
// blocks and a heading whose line runs on past its block.
Book Sample(Enc enc) {
  Book book(enc);
  book.Text(u"书名：测试之书\r\n作者：某\r\n\r\n");
  book.Heading(u"第一卷 风起", u"\r\n", "", "", kVolume);
  book.Heading(u"第一部 远方", u"\n", "第一卷 风起", "", kPart);
  book.Heading(u"第1章 初见", u"\r", "第一卷 风起", "第一部 远方", kChapter);
  for (int i = 0; i < 500; ++i) book.Text(u"天地玄黄宇宙洪荒。\n");
  // GBK has no U+2029.
  book.Heading(u"第二章 重逢", enc == Enc::Gbk ? u"\n" : u"\u2029", "第一卷 风起", "第一部 远方",
               kChapter);
  for (int i = 0; i < 300; ++i) book.Text(u"日月盈昃，辰宿列张。\r\n");
  book.Heading(u"第二卷 云涌", u"\r\n", "", "", kVolume);
  book.Heading(u"第三章 " + std::u16string(6000, u'长'), u"\n", "第二卷 云涌", "", kChapter);
  book.Heading(u"第四章 尾声", u"", "第二卷 云涌", "", kChapter);
  return book;
}

TEST(Api, ExactOffsetsLengthsAndLinesInEveryEncoding) {
  struct Case {
    Enc enc;
    fenmark_encoding detected;
  };
  for (const Case c : {Case{Enc::Utf8Bom, FENMARK_UTF8}, Case{Enc::Utf8, FENMARK_UTF8},
                       Case{Enc::Utf16LeBom, FENMARK_UTF16LE},
                       Case{Enc::Utf16BeBom, FENMARK_UTF16BE}, Case{Enc::Gbk, FENMARK_GBK}}) {
    SCOPED_TRACE(static_cast<int>(c.enc));
    const Book book = Sample(c.enc);
    ASSERT_GT(book.bytes.size(), 2u * 10240u);

    Collected memory;
    fenmark_summary summary{};
    ASSERT_EQ(fenmark_scan_memory(book.bytes.data(), book.bytes.size(), &kLegacy, Collect, &memory,
                                  &summary),
              FENMARK_OK);
    ASSERT_EQ(memory.headings.size(), book.expected.size());
    for (std::size_t i = 0; i < book.expected.size(); ++i) {
      Got want = book.expected[i];
      // The long line runs past its block, which cuts its text short (see the test below).
      if (i == kLongHeading &&
          want.text.compare(0, memory.headings[i].text.size(), memory.headings[i].text) == 0) {
        want.text = memory.headings[i].text;
      }
      EXPECT_EQ(memory.headings[i], want) << "heading " << i;
    }
    EXPECT_EQ(summary.encoding, c.detected);
    EXPECT_EQ(summary.bytes, book.bytes.size());
    EXPECT_EQ(summary.headings, book.expected.size());

    ScratchDir dir;
    WriteFile(dir.File("book.txt"), book.bytes);
    Collected file;
    ASSERT_EQ(fenmark_scan_file(dir.File("book.txt").c_str(), &kLegacy, Collect, &file, nullptr),
              FENMARK_OK);
    EXPECT_EQ(file.headings, memory.headings);
  }
}

TEST(Api, ANonzeroCallbackStopsTheScan) {
  const Book book = Sample(Enc::Utf8);
  Collected c;
  c.stopAfter = 2;
  fenmark_summary summary{};
  EXPECT_EQ(
      fenmark_scan_memory(book.bytes.data(), book.bytes.size(), &kLegacy, Collect, &c, &summary),
      FENMARK_STOPPED);
  EXPECT_EQ(c.headings.size(), 2u);
  EXPECT_EQ(summary.headings, 2u);
  // Without a callback the headings are only counted.
  EXPECT_EQ(fenmark_scan_memory(book.bytes.data(), book.bytes.size(), &kLegacy, nullptr, nullptr,
                                &summary),
            FENMARK_OK);
  EXPECT_EQ(summary.headings, book.expected.size());
}

TEST(Api, ArgumentsAndOpenErrors) {
  const std::string book = Sample(Enc::Utf8).bytes;
  fenmark_options options{};
  options.size = sizeof options;
  fenmark_summary summary{};
  EXPECT_EQ(fenmark_scan_memory(nullptr, 0, &options, nullptr, nullptr, &summary), FENMARK_OK);
  EXPECT_EQ(summary.headings, 0u);
  EXPECT_EQ(fenmark_scan_memory(nullptr, 10, nullptr, nullptr, nullptr, nullptr),
            FENMARK_E_ARGUMENT);
  EXPECT_EQ(fenmark_scan_file(nullptr, nullptr, nullptr, nullptr, nullptr), FENMARK_E_ARGUMENT);
  fenmark_options bad = options;
  bad.size = 2;
  EXPECT_EQ(fenmark_scan_memory(book.data(), book.size(), &bad, nullptr, nullptr, nullptr),
            FENMARK_E_ARGUMENT);
  bad = options;
  // Rules the library does not know, stored as the int a C caller would store.
  const int unknownRules = 2;
  std::memcpy(&bad.rules, &unknownRules, sizeof unknownRules);
  EXPECT_EQ(fenmark_scan_memory(book.data(), book.size(), &bad, nullptr, nullptr, nullptr),
            FENMARK_E_ARGUMENT);

  ScratchDir dir;
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  for (const std::string& path : {dir.File("missing.txt"), dir.path(), dir.File("fifo")}) {
    EXPECT_EQ(fenmark_scan_file(path.c_str(), nullptr, nullptr, nullptr, nullptr), FENMARK_E_OPEN)
        << path;
  }
  for (const int code : {FENMARK_OK, FENMARK_STOPPED, FENMARK_E_ARGUMENT, FENMARK_E_OPEN,
                         FENMARK_E_READ, FENMARK_E_MEMORY, FENMARK_E_INTERNAL, 42}) {
    ASSERT_NE(fenmark_error_message(code), nullptr);
    EXPECT_GT(std::strlen(fenmark_error_message(code)), 0u) << code;
  }
  EXPECT_STRNE(fenmark_version(), "");
}

// A heading's line that the block's end cuts keeps its whole text, as its length does.
TEST(Api, AHeadingAcrossABlockEndKeepsItsText) {
  Book book(Enc::Gbk);
  book.Heading(u"第1章 甲", u"\r\n", "", "", kChapter);
  while (book.bytes.size() < 10240 - 8) book.Text(u"x");
  book.Text(u"\n");
  ASSERT_EQ(book.bytes.size(), 10233u);  // the block ends after 第1章 and a space
  book.Heading(u"第1章 风起云涌", u"\r\n", "", "", kChapter).Text(std::u16string(300, u'y'));
  Collected c;
  ASSERT_EQ(
      fenmark_scan_memory(book.bytes.data(), book.bytes.size(), &kLegacy, Collect, &c, nullptr),
      FENMARK_OK);
  ASSERT_EQ(c.headings.size(), 2u);
  EXPECT_EQ(c.headings[1], book.expected[1]);
}

// A lone surrogate in a UTF-16 heading comes out as U+FFFD: the strings are always UTF-8.
TEST(Api, StringsAreValidUtf8) {
  Book book(Enc::Utf16LeBom);
  book.Text(u"第1章 甲\xD800乙\r\n").Text(std::u16string(200, u'x'));
  Collected c;
  ASSERT_EQ(
      fenmark_scan_memory(book.bytes.data(), book.bytes.size(), &kLegacy, Collect, &c, nullptr),
      FENMARK_OK);
  ASSERT_EQ(c.headings.size(), 1u);
  EXPECT_EQ(c.headings[0].text, "第1章 甲\xEF\xBF\xBD乙");
}

}  // namespace
}  // namespace fenmark::test

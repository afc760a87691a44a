// The modern C API: the legacy list's headings with exact offsets, lines and lengths, its
// arguments and results, and scans from many threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/book_scan.h"
#include "core/codecs/codepages.h"
#include "core/text/unicode.h"
#include "fenmark.h"
#include "legacy/list_file.h"
#include "tests/test_support.h"

namespace fenmark {
namespace {

namespace fs = std::filesystem;
using Got = test::ApiHeading;
using test::KeepHeading;

std::vector<Got> ScanMemory(const std::string& bytes, int* result = nullptr,
                            fenmark_summary* summary = nullptr) {
  std::vector<Got> got;
  const fenmark_options legacy = test::RulesOptions(FENMARK_RULES_LEGACY);
  const int r =
      fenmark_scan_memory(bytes.data(), bytes.size(), &legacy, KeepHeading, &got, summary);
  if (result != nullptr) *result = r;
  return got;
}

std::vector<Got> ScanFile(const std::string& path, int* result = nullptr) {
  std::vector<Got> got;
  const fenmark_options legacy = test::RulesOptions(FENMARK_RULES_LEGACY);
  const int r = fenmark_scan_file(path.c_str(), &legacy, KeepHeading, &got, nullptr);
  if (result != nullptr) *result = r;
  return got;
}

std::string Utf8ToGbk(const std::string& utf8) {
  std::u16string units(utf8.size(), u'\0');
  std::size_t count = 0;
  EXPECT_TRUE(codepages::DecodeBlock(65001, reinterpret_cast<const unsigned char*>(utf8.data()),
                                     utf8.size(), units.data(), &count, nullptr));
  std::string gbk;
  codepages::AppendGbk(units.data(), count, gbk);
  return gbk;
}

std::string WithoutSpaces(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

std::vector<std::string> CorpusBooks() {
  std::vector<std::string> books{std::string(FENMARK_TEST_DATA) + "/../../data/sample/xiyouji.txt"};
  for (const auto& entry : fs::directory_iterator(std::string(FENMARK_TEST_DATA) + "/corpus")) {
    if (entry.path().extension() == ".txt") books.push_back(entry.path().string());
  }
  std::sort(books.begin(), books.end());
  return books;
}

// Every book: the same headings as the legacy list, in order, each offset on its 第.
TEST(ModernApi, LegacyRulesGiveTheListsHeadingsWithExactOffsets) {
  for (const std::string& path : CorpusBooks()) {
    SCOPED_TRACE(path);
    const std::string bytes = test::ReadFile(path);
    fenmark_summary summary{};
    int result = -9;
    const std::vector<Got> got = ScanMemory(bytes, &result, &summary);
    ASSERT_EQ(result, FENMARK_OK);
    EXPECT_EQ(summary.headings, got.size());
    EXPECT_EQ(summary.bytes, bytes.size());

    const test::RunOutcome legacy = test::RunOnFile(path);
    ASSERT_EQ(legacy.result, 1);
    std::vector<ListEntry> entries;
    ASSERT_TRUE(ParseListFile(legacy.list, &entries));
    ASSERT_EQ(entries.size(), got.size());
    const std::int64_t bias = summary.encoding == FENMARK_UTF8 ? 3
                              : summary.encoding == FENMARK_GBK || summary.encoding == FENMARK_BIG5
                                  ? 1
                                  : 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(got[i].text);
      EXPECT_EQ(bytes.compare(got[i].offset, test::MarkerBytes(summary.encoding).size(),
                              test::MarkerBytes(summary.encoding)),
                0);
      EXPECT_EQ(static_cast<std::int64_t>(got[i].offset) - bias, entries[i].offset);
      EXPECT_EQ(Utf8ToGbk(WithoutSpaces(got[i].volume + got[i].part + got[i].text)),
                entries[i].title);
      if (got[i].level == FENMARK_VOLUME) {
        EXPECT_EQ(got[i].volume + got[i].part, "");
      }
      if (got[i].level == FENMARK_PART) {
        EXPECT_EQ(got[i].part, "");
      }
    }
    EXPECT_EQ(ScanFile(path), got);
  }
}

TEST(ModernApi, LinesAndLengthsCountEveryKindOfLineEnd) {
  // "第1章 甲" is 11 bytes in UTF-8.
  const std::string u8 =
      "x\n\xE7\xAC\xAC"
      "1\xE7\xAB\xA0 \xE7\x94\xB2\r\ny\rw\n\xE7\xAC\xAC"
      "2\xE7\xAB\xA0 "
      "\xE7\x94\xB2\xE2\x80\xA9z\n\n\xE7\xAC\xAC"
      "3\xE7\xAB\xA0 \xE7\x94\xB2";
  const std::vector<Got> got = ScanMemory(u8);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].line, 2u);
  EXPECT_EQ(got[1].line, 5u);  // CR LF counts once, a lone CR once
  EXPECT_EQ(got[2].line, 8u);  // U+2029 and two LFs
  EXPECT_EQ(got[0].offset, 2u);
  for (const Got& g : got) EXPECT_EQ(g.length, 11u);
}

// A book of many blocks: a CR LF cut by a block's end still counts once, and a heading line
// that runs past its block ends where the line ends in the next one.
TEST(ModernApi, LinesAndLengthsAcrossBlocks) {
  std::string book;
  std::vector<std::size_t> lines;
  std::size_t line = 1;
  for (int i = 0; book.size() < 100000; ++i) {
    if (i % 7 == 0) {
      lines.push_back(line);
      book += "\xB5\xDA" + std::to_string(i) + "\xD5\xC2 " + std::string(30 + i % 300, 'x');
    } else {
      book += std::string(1 + (i * 37) % 500, 'y');
    }
    // A lone CR is no lead-in for a heading: not before one.
    book += i % 7 == 6 || i % 3 == 0 ? "\r\n" : (i % 3 == 1 ? "\n" : "\r");
    ++line;
  }
  const std::vector<Got> got = ScanMemory(book);
  ASSERT_EQ(got.size(), lines.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].line, lines[i]) << i;
    const std::size_t end = book.find_first_of("\r\n", got[i].offset);
    EXPECT_EQ(got[i].length, end - got[i].offset) << i;
  }
}

TEST(ModernApi, ResultsAndArguments) {
  test::ScratchDir dir;
  const std::string book = dir.File("book.txt");
  test::WriteFile(book, std::string(200, 'x') +
                            "\n\xB5\xDA"
                            "1\xD5\xC2\n\xB5\xDA"
                            "2\xD5\xC2\n");

  EXPECT_EQ(fenmark_scan_file(nullptr, nullptr, nullptr, nullptr, nullptr), FENMARK_E_ARGUMENT);
  EXPECT_EQ(fenmark_scan_memory(nullptr, 3, nullptr, nullptr, nullptr, nullptr),
            FENMARK_E_ARGUMENT);
  EXPECT_EQ(fenmark_scan_memory(nullptr, 0, nullptr, nullptr, nullptr, nullptr), FENMARK_OK);
  fenmark_options tiny{};
  tiny.size = 2;
  EXPECT_EQ(fenmark_scan_file(book.c_str(), &tiny, nullptr, nullptr, nullptr), FENMARK_E_ARGUMENT);
  // An older caller's smaller options: the fields it has count.
  fenmark_options old{};
  old.size = offsetof(fenmark_options, pause_us);
  EXPECT_EQ(fenmark_scan_file(book.c_str(), &old, nullptr, nullptr, nullptr), FENMARK_OK);

  fenmark_summary summary{};
  EXPECT_EQ(fenmark_scan_file(dir.File("missing.txt").c_str(), nullptr, nullptr, nullptr, &summary),
            FENMARK_E_OPEN);
  EXPECT_EQ(fenmark_scan_file(dir.path().c_str(), nullptr, nullptr, nullptr, nullptr),
            FENMARK_E_OPEN);
  EXPECT_EQ(fenmark_scan_file(book.c_str(), nullptr, nullptr, nullptr, &summary), FENMARK_OK);
  EXPECT_EQ(summary.headings, 2u);
  EXPECT_EQ(summary.encoding, FENMARK_GBK);

  // A nonzero answer stops at once.
  int calls = 0;
  auto stop = [](const fenmark_heading*, void* user) { return ++*static_cast<int*>(user); };
  EXPECT_EQ(fenmark_scan_file(book.c_str(), nullptr, stop, &calls, &summary), FENMARK_STOPPED);
  EXPECT_EQ(calls, 1);

  for (int code = -6; code <= 2; ++code) EXPECT_NE(fenmark_error_message(code), nullptr);
  unsigned major = 0, minor = 0, patch = 0;
  EXPECT_EQ(std::sscanf(fenmark_version(), "%u.%u.%u", &major, &minor, &patch), 3);
}

// A caller that tells the encoding ahead of the headings reads it from the summary in its
// callback: encoding and size are there before the first heading, from a file as from memory.
TEST(ModernApi, SummaryKnowsTheEncodingAtTheFirstHeading) {
  struct Case {
    const char* name;
    std::string bytes;
    fenmark_encoding encoding;
  };
  std::string utf16le("\xFF\xFE");
  for (char16_t unit : std::u16string(u"\u5E8F\n\u7B2C1\u7AE0\n\u7B2C2\u7AE0\n")) {
    utf16le += static_cast<char>(unit & 0xFF);
    utf16le += static_cast<char>(unit >> 8);
  }
  const std::vector<Case> cases{
      {"gbk",
       std::string(200, 'x') + "\n\xB5\xDA"
                               "1\xD5\xC2\n\xB5\xDA"
                               "2\xD5\xC2\n",
       FENMARK_GBK},
      {"utf-16le", utf16le, FENMARK_UTF16LE},
  };
  struct Seen {
    const fenmark_summary* summary;
    int calls = 0;
    fenmark_encoding encoding = FENMARK_UTF8;
    std::uint64_t bytes = 0;
  };
  auto onHeading = [](const fenmark_heading*, void* user) {
    auto* seen = static_cast<Seen*>(user);
    if (seen->calls++ == 0) {
      seen->encoding = seen->summary->encoding;
      seen->bytes = seen->summary->bytes;
    }
    return 0;
  };
  test::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string book = dir.File(std::string(c.name) + ".txt");
    test::WriteFile(book, c.bytes);
    for (const fenmark_rules rules : {FENMARK_RULES_LEGACY, FENMARK_RULES_EXTENDED}) {
      const fenmark_options options = test::RulesOptions(rules);
      fenmark_summary fromFile{};
      Seen seenInFile{&fromFile};
      EXPECT_EQ(fenmark_scan_file(book.c_str(), &options, onHeading, &seenInFile, &fromFile),
                FENMARK_OK);
      fenmark_summary fromMemory{};
      Seen seenInMemory{&fromMemory};
      EXPECT_EQ(fenmark_scan_memory(c.bytes.data(), c.bytes.size(), &options, onHeading,
                                    &seenInMemory, &fromMemory),
                FENMARK_OK);
      for (const Seen* seen : {&seenInFile, &seenInMemory}) {
        EXPECT_GT(seen->calls, 0);
        EXPECT_EQ(seen->encoding, c.encoding);
        EXPECT_EQ(seen->bytes, c.bytes.size());
        EXPECT_EQ(seen->summary->headings, static_cast<std::uint64_t>(seen->calls));
      }
    }
  }
}

TEST(ModernApi, TitlesAreValidUtf8) {
  // UTF-16LE with a mark: 第1章 and a lone high surrogate.
  const std::u16string text = u"\uFEFFx\n第1章\xD800z\n" + std::u16string(60, u'y');
  std::string bytes;
  for (const char16_t u : text) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  const std::vector<Got> got = ScanMemory(bytes);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text,
            "\xE7\xAC\xAC"
            "1\xE7\xAB\xA0\xEF\xBF\xBDz");
  EXPECT_EQ(got[0].offset, 6u);
}

// A source far larger than 4 GiB, of which only the end is read.
class FarSource final : public ByteSource {
 public:
  static constexpr std::uint64_t kSize = (5ull << 30) + 123;
  std::uint64_t Size() const override { return kSize; }
  bool ReadAt(std::uint64_t offset, unsigned char* out, std::size_t count) override {
    const std::string tail =
        "\n\xB5\xDA"
        "9\xD5\xC2 end\n";
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t at = offset + i;
      const std::uint64_t fromTail = at - (kSize - tail.size());
      out[i] = at >= kSize - tail.size() ? static_cast<unsigned char>(tail[fromTail]) : 'x';
    }
    return true;
  }
};

TEST(ModernApi, OffsetsBeyondFourGibibytes) {
  struct Last final : HeadingSink {
    Heading heading;
    bool OnHeading(const Heading& h) override {
      heading = h;
      return true;
    }
  } sink;
  FarSource book;
  const BookLayout layout{{BlockCodec::Kind::kMultiByte, 936}, FarSource::kSize - 30000};
  ASSERT_EQ(ScanBook(book, layout, sink), ScanStatus::kDone);
  EXPECT_EQ(sink.heading.offset, FarSource::kSize - 10);
  EXPECT_EQ(sink.heading.length, 9u);
}

// Scans of different books at once give what each gives alone.
TEST(ModernApi, ManyThreadsAtOnce) {
  const std::vector<std::string> books = CorpusBooks();
  std::vector<std::vector<Got>> alone;
  for (const std::string& book : books) alone.push_back(ScanFile(book));
  std::vector<std::vector<Got>> together(books.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t k = t; k < books.size(); k += 8) together[k] = ScanFile(books[k]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t k = 0; k < books.size(); ++k) EXPECT_EQ(together[k], alone[k]) << books[k];
}

// Numbered lines that begin again at 1 in each 第 chapter are its sections: they carry the
// chapter, the legacy rules give none of them, and a later volume ends the chapter.
TEST(ModernApi, SectionsCarryTheirChapter) {
  std::u16string text;
  auto add = [&](const char16_t* line) {
    text += line;
    text += u"\n\n";
    for (int p = 0; p < 6; ++p) text += u"　　日子如流水，一天又过去了。\n";
  };
  for (const char16_t* line : {u"第一章 起", u"1.甲", u"2.乙", u"3.丙", u"第二章 承", u"1.丁",
                               u"2.戊", u"第三章 转", u"1.己", u"2.庚"})
    add(line);
  std::string book;
  AppendUtf8(text, book);
  fenmark_options options{sizeof(fenmark_options), FENMARK_RULES_EXTENDED, 0};
  std::vector<Got> got;
  ASSERT_EQ(fenmark_scan_memory(book.data(), book.size(), &options, KeepHeading, &got, nullptr),
            FENMARK_OK);
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[0].level, FENMARK_CHAPTER);
  EXPECT_EQ(got[0].chapter, "");
  EXPECT_EQ(got[1].level, FENMARK_SECTION);
  EXPECT_EQ(got[1].text, "1.甲");
  EXPECT_EQ(got[1].chapter, "第一章 起");
  EXPECT_EQ(got[5].chapter, "第二章 承");
  EXPECT_EQ(got[9].chapter, "第三章 转");
  options.rules = FENMARK_RULES_LEGACY;
  got.clear();
  ASSERT_EQ(fenmark_scan_memory(book.data(), book.size(), &options, KeepHeading, &got, nullptr),
            FENMARK_OK);
  for (const Got& h : got) EXPECT_NE(h.level, FENMARK_SECTION) << h;
}

}  // namespace
}  // namespace fenmark

// Faults that lost headings or cut titles short, mended in the engine, so that the legacy list
// and the modern API both have them: zero bytes, plain-text starts, heading lines cut by a
// block's end; and the list file shared by runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "core/codecs/codepages.h"
#include "core/detect/encoding_detect.h"
#include "core/parse/heading_state.h"
#include "core/scan/block_scanner.h"
#include "core/text/unicode.h"
#include "fenmark.h"
#include "legacy/list_file.h"
#include "legacy/run_driver.h"
#include "tests/test_support.h"

namespace fenmark {
namespace {

enum class Enc { kGbk, kUtf8, kUtf16Le, kUtf16Be };

std::string Encode(std::u16string_view text, Enc enc) {
  std::string out;
  switch (enc) {
    case Enc::kGbk:
      codepages::AppendGbk(text.data(), text.size(), out);
      break;
    case Enc::kUtf8:
      AppendUtf8(text, out);
      break;
    default:
      for (const char16_t u : text) {
        const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += enc == Enc::kUtf16Be ? hi : lo;
        out += enc == Enc::kUtf16Be ? lo : hi;
      }
  }
  return out;
}

long long Bias(Enc enc) { return enc == Enc::kGbk ? 1 : enc == Enc::kUtf8 ? 3 : 0; }

using test::ApiHeading;

std::vector<ApiHeading> Scan(const std::string& bytes) {
  std::vector<ApiHeading> got;
  EXPECT_EQ(
      fenmark_scan_memory(bytes.data(), bytes.size(), nullptr, test::KeepHeading, &got, nullptr),
      FENMARK_OK);
  return got;
}

std::vector<ListEntry> List(const std::string& bytes) {
  const test::RunOutcome run = test::RunOnBytes(bytes);
  EXPECT_EQ(run.result, 1);
  std::vector<ListEntry> entries;
  EXPECT_TRUE(ParseListFile(run.list, &entries));
  return entries;
}

// Zero bytes before, between and inside headings: everything after them is still found, every
// offset exact; a zero in a title is '?' in the list and U+FFFD from the API.
TEST(DataLossMends, AZeroByteIsAnOrdinaryCharacter) {
  const std::u16string before = u"前言\n" + std::u16string(1, u'\0') + u"\n";
  for (const Enc enc : {Enc::kGbk, Enc::kUtf8, Enc::kUtf16Le, Enc::kUtf16Be}) {
    SCOPED_TRACE(static_cast<int>(enc));
    // The first 100 bytes hold no zero: a zero there still means UTF-16, and UTF-16 has its mark.
    std::string book = enc == Enc::kUtf16Le ? "\xFF\xFE" : enc == Enc::kUtf16Be ? "\xFE\xFF" : "";
    book += Encode(u"开篇" + std::u16string(120, u'x'), enc) + Encode(before, enc);
    std::vector<std::size_t> at;
    for (int i = 1; i <= 3; ++i) {
      book += Encode(u"\n", enc);
      at.push_back(book.size());
      book += Encode(u"第" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u"章 甲", enc);
      if (i == 2) book += Encode(std::u16string(1, u'\0') + u"乙", enc);
      book += Encode(u"\n正文" + std::u16string(1, u'\0') + u"内容", enc);
    }
    const std::vector<ListEntry> list = List(book);
    ASSERT_EQ(list.size(), 3u);
    const std::vector<ApiHeading> api = Scan(book);
    ASSERT_EQ(api.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(static_cast<long long>(at[i]) - Bias(enc), list[i].offset);
      EXPECT_EQ(api[i].offset, at[i]);
    }
    EXPECT_EQ(list[1].title,
              "\xB5\xDA"
              "2\xD5\xC2\xBC\xD7?\xD2\xD2");  // 第2章甲?乙
    EXPECT_EQ(api[1].text,
              "\xE7\xAC\xAC"
              "2\xE7\xAB\xA0 \xE7\x94\xB2\xEF\xBF\xBD\xE4\xB9\x99");
  }
}

TEST(DataLossMends, PlainTextStartIsNotBig5) {
  std::string book(120, '=');
  book +=
      "\n\xB5\xDA"
      "1\xD5\xC2 \xBF\xAA\xCA\xBC\n";  // 第1章 开始
  MemorySource source(book.data(), book.size());
  EXPECT_FALSE(DetectTextEncoding(source).big5);
  const std::vector<ListEntry> list = List(book);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].offset, 120);
  // Big5 evidence still counts: a tie of one pair each way is Big5, as before.
  const std::string tie = std::string("\xA4\x40 \xD2\xBB ") + std::string(100, 'x');
  MemorySource tied(tie.data(), tie.size());
  EXPECT_TRUE(DetectTextEncoding(tied).big5);
}

// A UTF-8 book opening with 1984 and 乔治·奥威尔: its twelfth byte of 0x80 or above starts 威, so
// the detection's window ends inside a character. The book is still UTF-8, and its 第 headings
// are listed.
TEST(DataLossMends, Utf8BookWhoseWindowEndsInsideACharacter) {
  const std::string path = FENMARK_TEST_DATA "/detect/1984-excerpt.utf8.lf.txt";
  const std::string book = test::ReadFile(path);
  const test::RunOutcome run = test::RunOnFile(path);
  EXPECT_EQ(run.result, 1);
  std::vector<ListEntry> list;
  ASSERT_TRUE(ParseListFile(run.list, &list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].title,
            "\xB5\xDA"
            "1\xBD\xDA");  // 第1节 in code page 936
  EXPECT_EQ(list[0].offset, static_cast<long long>(book.find("第1节")) - Bias(Enc::kUtf8));
}

// The scanner on the end of a block: which cut headings it holds back for the next block.
TEST(DataLossMends, ScannerHoldsBackAHeadingLineCutByTheBlocksEnd) {
  struct Case {
    std::u16string end;  // the block's last characters, after 100 of filler and a line end
    bool heldBack;
  };
  const Case cases[] = {
      {u"第七十一回 梁山", true},  // cut after the unit
      {u"第 十", true},            // cut inside a spaced numeral run (not the 第+numerals tail)
      {u"正文第三章", true},       // the lead-in 正文 goes back with it
      {u"他是第一个", false},      // body text: no lead-in
      {u"第三者插足", false},      // no unit after the numerals
      {u"第十回\n下一行", false},  // not on the last line
  };
  const std::u16string filler = std::u16string(100, u'x') + u"\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(test::Show(c.end));
    const std::u16string text = filler + c.end;
    HeadingState state;
    std::vector<FoundHeading> found;
    const BlockTail tail = ScanBlockForHeadings(text, /*reachesEnd=*/false, state, found);
    if (c.heldBack) {
      const std::size_t marker = text.find(u'第');
      EXPECT_EQ(tail.searchEnd, marker);
      EXPECT_EQ(tail.consumed, marker - 2);
      EXPECT_TRUE(found.empty());
    } else {
      EXPECT_EQ(tail.consumed, text.size());
    }
    // At the end of the input nothing is held back.
    HeadingState fresh;
    found.clear();
    EXPECT_EQ(ScanBlockForHeadings(text, true, fresh, found).consumed, text.size());
  }
}

// Whole books whose block ends cut heading lines: the titles come out whole.
TEST(DataLossMends, HeadingLinesCutByBlockEndsComeOutWhole) {
  const std::u16string lines[] = {u"第七十一回 梁山泊英雄排座次", u"第 十二章 风起云涌",
                                  u"第259章 第259个夜晚"};
  for (const std::u16string& line : lines) {
    for (std::size_t cut = 1; cut < line.size(); ++cut) {
      const std::string head = Encode(line.substr(0, cut), Enc::kGbk);
      std::string book(10240 - head.size() - 1, 'x');
      book += '\n';
      const std::size_t at = book.size();
      book += Encode(line, Enc::kGbk) + "\n" + std::string(300, 'y') + "\n";
      const std::vector<ListEntry> list = List(book);
      ASSERT_EQ(list.size(), 1u) << cut;
      std::u16string title(line);
      title.erase(std::remove(title.begin(), title.end(), u' '), title.end());
      EXPECT_EQ(list[0].title, Encode(title, Enc::kGbk)) << cut;
      EXPECT_EQ(list[0].offset, static_cast<long long>(at) - 1) << cut;
    }
  }
  // The last heading of a book without a final line end.
  const std::string book = std::string(200, 'x') +
                           "\n\xB5\xDA"
                           "9\xD5\xC2 \xCD\xEA";  // 第9章 完
  const std::vector<ApiHeading> api = Scan(book);
  ASSERT_EQ(api.size(), 1u);
  EXPECT_EQ(api[0].text,
            "\xE7\xAC\xAC"
            "9\xE7\xAB\xA0 \xE5\xAE\x8C");
}

std::string SampleBook() {
  return test::ReadFile(std::string(FENMARK_TEST_DATA) + "/../../data/sample/xiyouji.txt");
}

TEST(DataLossMends, TheBookIsTheListFile) {
  test::ScratchDir temp;
  test::ScopedEnv env("TMPDIR", temp.path().c_str());
  const std::string list = temp.File("quill.txt");
  const std::string book = SampleBook();
  test::WriteFile(list, book);
  char out[FENMARK_OUT_PATH_BYTES];
  EXPECT_EQ(RunBookmarkJob(list.c_str(), out), 0);
  EXPECT_EQ(test::ReadFile(list), book);
}

TEST(DataLossMends, AListHeldByAnotherRunIsLeftAlone) {
  test::ScratchDir temp;
  test::ScopedEnv env("TMPDIR", temp.path().c_str());
  const std::string book = temp.File("book.txt");
  test::WriteFile(book, SampleBook());
  const std::string list = temp.File("quill.txt");
  test::WriteFile(list, "another run's list");
  // Another process holds the list while it writes it.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t other = fork();
  if (other == 0) {
    const int fd = ::open(list.c_str(), O_RDWR);
    ::flock(fd, LOCK_EX);
    char byte = 1;
    (void)!::write(ready[1], &byte, 1);
    ::sleep(30);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  char out[FENMARK_OUT_PATH_BYTES];
  EXPECT_EQ(RunBookmarkJob(book.c_str(), out), 0);
  EXPECT_EQ(test::ReadFile(list), "another run's list");
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // Once it is free, the run makes its list.
  EXPECT_EQ(RunBookmarkJob(book.c_str(), out), 1);
}

TEST(DataLossMends, TwoThreadsOnTheLegacyExportTakeTurns) {
  test::ScratchDir temp;
  test::ScopedEnv env("TMPDIR", temp.path().c_str());
  const std::string a = temp.File("a.txt");
  const std::string b = temp.File("b.txt");
  test::WriteFile(a, SampleBook());
  std::string dense;
  for (int i = 1; i < 3000; ++i) dense += "\xB5\xDA" + std::to_string(i) + "\xD5\xC2\n";
  test::WriteFile(b, dense);
  const std::string listA = test::RunOnFile(a).list;
  const std::string listB = test::RunOnFile(b).list;
  std::vector<int> results(2);
  auto run = [&](int k, const std::string& book) {
    char out[FENMARK_OUT_PATH_BYTES];
    for (int round = 0;
         round < 5 && (results[k] = FindAndCreateAuotBookMark(book.c_str(), out)) == 1; ++round) {
    }
  };
  std::thread first(run, 0, a);
  std::thread second(run, 1, b);
  first.join();
  second.join();
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(results[1], 1);
  // The list is whole: the one or the other book's.
  const std::string last = test::ReadFile(temp.File("quill.txt"));
  EXPECT_TRUE(last == listA || last == listB);
}

}  // namespace
}  // namespace fenmark

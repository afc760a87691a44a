// The C++ wrapper over the shared library: values out, exceptions for failures and from callbacks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "fenmark.hpp"

namespace {

const std::string kBook =
    "第一卷 风起长安\n"
    "\n"
    "第一章 初到长安\r\n"
    "　　长安城的早晨很安静，街上的行人还不多，卖早点的小贩已经支起了摊子。\n"
    "  第二章\t夜雨，客栈\n"
    "　　夜里下起了雨，客栈的灯一盏一盏地灭了，只有楼下还传来说话的声音。\n";

class BookFile {
 public:
  explicit BookFile(const std::string& bytes) {
    // ctest runs each test in a process of its own, several at once: the name must differ
    // between processes too, or one test rewrites and removes another's book under its scan.
    static const unsigned process = std::random_device{}();
    static std::atomic<int> serial{0};
    path_ =
        std::filesystem::temp_directory_path() / ("fenmark_cpp_wrapper_" + std::to_string(process) +
                                                  "_" + std::to_string(serial++) + ".txt");
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~BookFile() { std::filesystem::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

TEST(CppWrapper, ScanGivesEveryHeadingWithItsOwnStrings) {
  BookFile book(kBook);
  std::vector<fenmark::Heading> headings = fenmark::scan(book.path(), {fenmark::Rules::kLegacy});
  ASSERT_EQ(headings.size(), 3u);

  EXPECT_EQ(headings[0].level, fenmark::Level::kVolume);
  EXPECT_EQ(headings[1].text, "第一章 初到长安");
  EXPECT_EQ(headings[1].volume, "第一卷 风起长安");
  EXPECT_EQ(headings[1].part, "");
  EXPECT_EQ(headings[1].level, fenmark::Level::kChapter);
  EXPECT_EQ(headings[1].offset, kBook.find("第一章"));
  EXPECT_EQ(headings[1].length, std::string("第一章 初到长安").size());  // CR LF excluded
  EXPECT_EQ(headings[1].line, 3u);
  EXPECT_EQ(headings[2].text, "第二章 夜雨，客栈");
  EXPECT_EQ(headings[2].offset, kBook.find("第二章"));
  EXPECT_EQ(headings[2].line, 5u);
}

TEST(CppWrapper, MemoryFormMatchesTheFileForm) {
  BookFile book(kBook);
  std::vector<fenmark::Heading> from_file = fenmark::scan(book.path());
  std::vector<fenmark::Heading> from_memory = fenmark::scan_memory(kBook.data(), kBook.size());
  ASSERT_EQ(from_memory.size(), from_file.size());
  for (std::size_t i = 0; i < from_file.size(); ++i) {
    EXPECT_EQ(from_memory[i].text, from_file[i].text);
    EXPECT_EQ(from_memory[i].offset, from_file[i].offset);
    EXPECT_EQ(from_memory[i].line, from_file[i].line);
  }
  EXPECT_TRUE(fenmark::scan_memory(nullptr, 0).empty());
}

// The extended rules unless others are named: they end the TAB heading's text at the TAB, where
// a sentence follows.
TEST(CppWrapper, DefaultOptionsAreTheExtendedRules) {
  BookFile book(kBook);
  const auto texts = [](const std::vector<fenmark::Heading>& headings) {
    std::vector<std::string> out;
    for (const fenmark::Heading& h : headings) out.push_back(h.text);
    return out;
  };
  const auto extended = texts(fenmark::scan(book.path(), {fenmark::Rules::kExtended}));
  EXPECT_NE(extended, texts(fenmark::scan(book.path(), {fenmark::Rules::kLegacy})));
  EXPECT_EQ(texts(fenmark::scan(book.path())), extended);
  EXPECT_EQ(texts(fenmark::scan(book.path(), fenmark::Options{})), extended);
  EXPECT_EQ(texts(fenmark::scan_memory(kBook.data(), kBook.size())), extended);
  std::vector<std::string> called;
  fenmark::scan(book.path(), [&](const fenmark::Heading& h) {
    called.push_back(h.text);
    return true;
  });
  EXPECT_EQ(called, extended);
}

TEST(CppWrapper, CallbackFormReportsTheSummaryAndStopsOnFalse) {
  BookFile book(kBook);
  int seen = 0;
  fenmark::Summary all = fenmark::scan(book.path(), [&](const fenmark::Heading&) {
    ++seen;
    return true;
  });
  EXPECT_EQ(seen, 3);
  EXPECT_FALSE(all.stopped);
  EXPECT_EQ(all.encoding, fenmark::Encoding::kUtf8);
  EXPECT_EQ(all.bytes, kBook.size());
  EXPECT_EQ(all.headings, 3u);

  seen = 0;
  fenmark::Summary first =
      fenmark::scan_memory(kBook.data(), kBook.size(), [&](const fenmark::Heading&) {
        ++seen;
        return false;
      });
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(first.stopped);
}

TEST(CppWrapper, ExceptionFromTheCallbackStopsTheScanAndReachesTheCaller) {
  int seen = 0;
  auto throwing = [&](const fenmark::Heading&) -> bool {
    ++seen;
    throw std::out_of_range("from the callback");
  };
  EXPECT_THROW(fenmark::scan_memory(kBook.data(), kBook.size(), throwing), std::out_of_range);
  EXPECT_EQ(seen, 1);
}

TEST(CppWrapper, FailuresAreErrorsWithTheLibraryMessage) {
  try {
    fenmark::scan((std::filesystem::temp_directory_path() / "fenmark_no_such_book.txt").string());
    FAIL() << "no exception";
  } catch (const fenmark::Error& error) {
    EXPECT_EQ(error.code(), FENMARK_E_OPEN);
    EXPECT_STREQ(error.what(), fenmark_error_message(FENMARK_E_OPEN));
  }
  try {
    fenmark::scan_memory(nullptr, 1);
    FAIL() << "no exception";
  } catch (const fenmark::Error& error) {
    EXPECT_EQ(error.code(), FENMARK_E_ARGUMENT);
  }
  // A NUL would cut the name short and scan another file: both forms refuse it.
  BookFile book(kBook);
  const std::string cut = book.path() + std::string("\0.bak", 5);
  for (const bool withCallback : {false, true}) {
    try {
      if (withCallback) {
        fenmark::scan(cut, [](const fenmark::Heading&) { return true; });
      } else {
        fenmark::scan(cut);
      }
      FAIL() << "no exception";
    } catch (const fenmark::Error& error) {
      EXPECT_EQ(error.code(), FENMARK_E_ARGUMENT);
    }
  }
  const std::string latin1(200, '\xE9');  // not a text encoding the library reads
  try {
    fenmark::scan_memory(latin1.data(), latin1.size());
    FAIL() << "no exception";
  } catch (const fenmark::Error& error) {
    EXPECT_EQ(error.code(), FENMARK_E_ENCODING);
    EXPECT_STREQ(error.what(), "not a text encoding this library reads");
  }
}

TEST(CppWrapper, VersionIsTheLibrarys) { EXPECT_EQ(fenmark::version(), fenmark_version()); }

}  // namespace

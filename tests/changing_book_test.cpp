// A book that something writes while the modern API scans it: the headings would belong to
// neither version, so the scan fails, also when the book ends at its first size.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "fenmark.h"
#include "tests/test_support.h"

namespace fenmark::test {
namespace {

constexpr int kChapters = 377;

// About 1.2 MB of GBK: reads go on well past what the extended rules hold of the book's start.
std::string Book() {
  std::string book;
  const std::string paragraph = "\xA1\xA1\xA1\xA1" + std::string(3000, 'a') + "\r\n";
  for (int i = 1; i <= kChapters; ++i) {
    book +=
        "\xB5\xDA" + std::to_string(i) + "\xD5\xC2 \xB1\xEA\xCC\xE2\r\n" + paragraph;  // 第i章 标题
  }
  return book;
}

void Overwrite(const std::string& path, off_t at, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

struct Change {
  const char* name;
  std::function<void(const std::string& path, const std::string& book)> act;  // null: none
  bool stop;  // the callback asks to stop right after the change
  int result;
};

struct Watch {
  const Change* change;
  std::string path, book;
  int seen = 0;
};

// Changes the book at its tenth heading, while most of it is still to be read.
int ChangeOnTenth(const fenmark_heading*, void* user) {
  auto& watch = *static_cast<Watch*>(user);
  if (++watch.seen != 10 || !watch.change->act) return 0;
  watch.change->act(watch.path, watch.book);
  return watch.change->stop ? 1 : 0;
}

TEST(ChangingBook, AWriteDuringTheScanFailsItWhateverTheSizeAtItsEnd) {
  ScratchDir dir;
  const std::string path = dir.File("book.txt");
  const std::string book = Book();
  const off_t middle = static_cast<off_t>(book.size() / 2);
  const Change changes[] = {
      {"nothing", nullptr, false, FENMARK_OK},
      {"shrunk then grown back",
       [middle](const std::string& p, const std::string& b) {
         ASSERT_EQ(truncate(p.c_str(), middle), 0);
         Overwrite(p, middle, b.substr(static_cast<std::size_t>(middle)));
       },
       false, FENMARK_E_READ},
      {"100 KB overwritten in place",
       [middle](const std::string& p, const std::string&) {
         Overwrite(p, middle, std::string(100 * 1024, 'x'));
       },
       false, FENMARK_E_READ},
      {"overwritten in place, then stopped",
       [middle](const std::string& p, const std::string&) { Overwrite(p, middle, "xx"); }, true,
       FENMARK_E_READ},
      {"shrunk",
       [middle](const std::string& p, const std::string&) {
         ASSERT_EQ(truncate(p.c_str(), middle), 0);
       },
       false, FENMARK_E_READ},
      {"grown", [](const std::string& p, const std::string& b) { Overwrite(p, b.size(), "tail"); },
       false, FENMARK_E_READ},
  };
  for (const fenmark_rules rules : {FENMARK_RULES_LEGACY, FENMARK_RULES_EXTENDED}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.name) +
                   (rules == FENMARK_RULES_LEGACY ? ", legacy" : ", extended"));
      WriteFile(path, book);
      // A time well in the past: any write then shows, however coarse the file system's clock.
      const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
      Watch watch{&change, path, book};
      const fenmark_options options{sizeof(fenmark_options), rules, 0};
      fenmark_summary summary{};
      EXPECT_EQ(fenmark_scan_file(path.c_str(), &options, ChangeOnTenth, &watch, &summary),
                change.result);
      if (change.result == FENMARK_OK) {
        EXPECT_EQ(summary.headings, kChapters);
      }
    }
  }
}

}  // namespace
}  // namespace fenmark::test

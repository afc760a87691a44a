// A path that is no regular file is refused without being opened: opening a FIFO lets its
// writer go on, opening some devices acts on them. inotify shows every open of a watched file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "fenmark.h"
#include "tests/test_support.h"

namespace fenmark::test {
namespace {

// Whether the watched file was opened since the watch began.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(inotify_add_watch(fd_, path.c_str(), IN_OPEN), 0) << path;
  }
  ~OpenWatch() { close(fd_); }
  bool Opened() const {
    alignas(inotify_event) char events[4096];
    return read(fd_, events, sizeof events) > 0;
  }

 private:
  int fd_;
};

TEST(OpensOnlyBooks, OtherFilesAreRefusedUnopenedByBothApis) {
  ScratchDir dir;
  const std::string book = dir.File("book.txt");
  WriteFile(book, "\xB5\xDA\x31\xD5\xC2 X\r\n" + std::string(200, 'a'));  // 第1章 X (GBK)
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = dir.File("folder");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string linkToFifo = dir.File("link");
  ASSERT_EQ(symlink(fifo.c_str(), linkToFifo.c_str()), 0);

  const struct {
    std::string path, watched;
    int result;  // of the modern API
    bool opened;
  } cases[] = {
      {book, book, FENMARK_OK, true},  // the watch works
      {fifo, fifo, FENMARK_E_OPEN, false},
      {linkToFifo, fifo, FENMARK_E_OPEN, false},
      {folder, folder, FENMARK_E_OPEN, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    {
      const OpenWatch watch(c.watched);
      EXPECT_EQ(fenmark_scan_file(c.path.c_str(), nullptr, nullptr, nullptr, nullptr), c.result);
      EXPECT_EQ(watch.Opened(), c.opened);
    }
    {
      ScopedEnv env("TMPDIR", dir.path().c_str());
      const OpenWatch watch(c.watched);
      char out[FENMARK_OUT_PATH_BYTES];
      EXPECT_EQ(FindAndCreateAuotBookMark(c.path.c_str(), out), c.opened ? 1 : 0);
      EXPECT_EQ(watch.Opened(), c.opened);
    }
  }
}

}  // namespace
}  // namespace fenmark::test

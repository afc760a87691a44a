// A process that forks while another thread is inside the legacy export: the child has only the
// forking thread, so a run lock inherited as held would never be released there.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "fenmark.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace fenmark::test {
namespace {

TEST(LegacyFork, ChildCallsWhileAnotherThreadWasInsideARun) {
  ScratchDir dir;
  ScopedEnv env("TMPDIR", dir.path().c_str());
  const std::string book = dir.File("book.txt");
  WriteFile(book, "\xB5\xDA\x31\xD5\xC2 X\r\n" + std::string(200, 'a'));  // 第1章 X (GBK)

  std::mutex mutex;
  std::condition_variable changed;
  bool inside = false;
  bool forked = false;
  // Stands for a run in progress on another thread: it holds the lock that runs take turns by.
  std::thread run([&] {
    const platform::LegacyRunLock turn;
    std::unique_lock<std::mutex> lock(mutex);
    inside = true;
    changed.notify_all();
    changed.wait(lock, [&] { return forked; });
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return inside; });
  }

  const pid_t child = fork();
  if (child == 0) {
    alarm(20);  // a hang ends as SIGALRM rather than stalling the test run
    char out[FENMARK_OUT_PATH_BYTES];
    _exit(FindAndCreateAuotBookMark(book.c_str(), out) == 1 ? 0 : 1);
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    forked = true;
  }
  changed.notify_all();
  run.join();

  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace fenmark::test

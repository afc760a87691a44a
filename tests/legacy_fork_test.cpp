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

  // The child's answer comes through a pipe; it then becomes /bin/true, so that no exit handler
  // (nor a leak checker's) runs on its copy of the parent's state.
  int answer[2];
  ASSERT_EQ(pipe(answer), 0);
  const pid_t child = fork();
  if (child == 0) {
    alarm(20);  // a hang ends as SIGALRM rather than stalling the test run
    char out[FENMARK_OUT_PATH_BYTES];
    const char result = static_cast<char>('0' + FindAndCreateAuotBookMark(book.c_str(), out));
    (void)!write(answer[1], &result, 1);
    execl("/bin/true", "true", static_cast<char*>(nullptr));
    _exit(0);
  }
  close(answer[1]);
  {
    std::lock_guard<std::mutex> lock(mutex);
    forked = true;
  }
  changed.notify_all();
  run.join();

  ASSERT_GT(child, 0);
  char result = 0;
  const ssize_t got = read(answer[0], &result, 1);
  close(answer[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(got, 1) << "no answer: the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(result, '1');
}

}  // namespace
}  // namespace fenmark::test

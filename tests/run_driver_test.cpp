/*
 * Runs RunBookmarkJob on good, empty, missing and hostile inputs and checks three things: the
 * returned 0 or 1, the list path written to the caller's buffer, and the list file itself. The
 * fixture keeps the list and the books in separate scratch directories and points TMPDIR at the
 * first one. Tests that need another TMPDIR set it in an inner scope, so the fixture's value comes
 * back afterwards.
 */
#include "legacy/run_driver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/test_support.h"

namespace fenmark::test {
namespace {

// A null locale only asks for the current name. It is returned as a std::string because a later
// setlocale may overwrite the storage behind the pointer.
std::string CtypeLocale() { return std::setlocale(LC_CTYPE, nullptr); }

// Calls the run with TMPDIR as given; returns the result and what reached outPath.
int CallRun(const char* input, std::string* outPath, char* buffer = nullptr) {
  char out[520];
  // The fill makes an empty path meaningful: out reads as "" only if the run put a terminator in
  // the first byte.
  std::memset(out, 'x', sizeof out);
  const int result = RunBookmarkJob(input, buffer != nullptr ? buffer : out);
  if (outPath != nullptr) *outPath = buffer != nullptr ? buffer : out;
  return result;
}

// Members are built in the order declared, so temp must stay above env and listPath, which both
// use its path.
class RunDriver : public ::testing::Test {
 protected:
  ScratchDir temp;
  ScratchDir books;
  ScopedEnv env{"TMPDIR", temp.path().c_str()};
  std::string listPath = temp.File("quill.txt");
};

TEST_F(RunDriver, MissingInputGivesZeroAndAnEmptyList) {
  std::string out;
  EXPECT_EQ(CallRun(books.File("absent.txt").c_str(), &out), 0);
  EXPECT_EQ(out, listPath);
  ASSERT_TRUE(FileExists(listPath));
  EXPECT_EQ(ReadFile(listPath), "");
  // The next call on a good file works normally.
  WriteFile(books.File("empty.txt"), "");
  EXPECT_EQ(CallRun(books.File("empty.txt").c_str(), &out), 1);
}

TEST_F(RunDriver, NullOrEmptyOrDirectoryInputGivesZero) {
  std::string out;
  EXPECT_EQ(CallRun(nullptr, &out), 0);
  EXPECT_EQ(out, listPath);
  EXPECT_EQ(CallRun("", &out), 0);
  EXPECT_EQ(CallRun(books.path().c_str(), &out), 0);
}

// A missing book leaves the same empty list, so only the return value, 1 here and 0 there, tells
// the two apart.
TEST_F(RunDriver, EmptyInputGivesOneAndAnEmptyList) {
  WriteFile(books.File("empty.txt"), "");
  std::string out;
  EXPECT_EQ(CallRun(books.File("empty.txt").c_str(), &out), 1);
  EXPECT_EQ(ReadFile(listPath), "");
}

TEST_F(RunDriver, NullOutPathStillRuns) {
  WriteFile(books.File("empty.txt"), "");
  EXPECT_EQ(RunBookmarkJob(books.File("empty.txt").c_str(), nullptr), 1);
  EXPECT_TRUE(FileExists(listPath));
}

TEST_F(RunDriver, EachRunRecreatesTheList) {
  WriteFile(listPath, "stale content\r\r\n");
  WriteFile(books.File("empty.txt"), "");
  EXPECT_EQ(CallRun(books.File("empty.txt").c_str(), nullptr), 1);
  EXPECT_EQ(ReadFile(listPath), "");
}

TEST_F(RunDriver, TrailingSlashOfTmpdirIsOptional) {
  WriteFile(books.File("empty.txt"), "");
  // Both spellings must give exactly listPath, so the slash is neither doubled nor lost.
  for (const std::string& dir : {temp.path(), temp.path() + "/"}) {
    ScopedEnv withSlash("TMPDIR", dir.c_str());
    std::string out;
    EXPECT_EQ(CallRun(books.File("empty.txt").c_str(), &out), 1);
    EXPECT_EQ(out, listPath) << dir;
  }
}

TEST_F(RunDriver, WithoutAUsableTmpdirTheListGoesToThePrivateDirectory) {
  WriteFile(books.File("empty.txt"), "");
  const PrivateTempDirectoryLock lock;
  const std::string& privateDir = lock.directory();
  // The cast gives all three entries one type; a bare nullptr beside string literals would not
  // deduce.
  for (const char* tmpdir : {static_cast<const char*>(nullptr), "relative/dir", "/no/such/dir"}) {
    ScopedEnv unset("TMPDIR", tmpdir);
    std::string out;
    EXPECT_EQ(CallRun(books.File("empty.txt").c_str(), &out), 1);
    EXPECT_EQ(out, privateDir + "/quill.txt");
    struct stat st;
    // lstat does not follow links, so a symbolic link in place of the directory would fail the
    // S_ISDIR check.
    ASSERT_EQ(lstat(privateDir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(lstat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

TEST_F(RunDriver, AnOpenPrivateDirectoryIsNotUsed) {
  WriteFile(books.File("empty.txt"), "");
  const PrivateTempDirectoryLock lock;
  const std::string& privateDir = lock.directory();
  ScopedEnv unset("TMPDIR", nullptr);
  ASSERT_EQ(CallRun(books.File("empty.txt").c_str(), nullptr), 1);  // makes the directory
  ASSERT_EQ(chmod(privateDir.c_str(), 0777), 0);
  std::string out;
  const int result = CallRun(books.File("empty.txt").c_str(), &out);
  // The mode is put back before the results are checked, so later runs find the directory private
  // again.
  chmod(privateDir.c_str(), 0700);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(out, "");
}

TEST_F(RunDriver, TooLongTemporaryPathsGiveNoList) {
  WriteFile(books.File("empty.txt"), "");
  // 255 characters or more do not fit the temporary-path buffer.
  std::string longDir = temp.path();
  // Each turn adds 41 characters, and mkdir makes one level at a time. From a 20-character start,
  // seven turns reach 307.
  while (longDir.size() < 300) {
    longDir += "/" + std::string(40, 'd');
    ASSERT_EQ(mkdir(longDir.c_str(), 0700), 0);
  }
  // Few characters but many bytes: the narrow path would overflow the caller's 518 bytes.
  std::string wideDir = temp.path();
  const std::string ideographs = [] {
    std::string s;
    for (int i = 0; i < 60; ++i) s += "\xE7\xAB\xA0";  // 章
    return s;
  }();
  // Each level adds 61 characters but 181 bytes, so three levels add 183 characters and 543 bytes.
  // That passes 518 bytes while staying well below 255 characters.
  for (int i = 0; i < 3; ++i) {
    wideDir += "/" + ideographs;
    ASSERT_EQ(mkdir(wideDir.c_str(), 0700), 0);
  }
  for (const std::string& dir : {longDir, wideDir}) {
    ScopedEnv env2("TMPDIR", dir.c_str());
    std::string out;
    EXPECT_EQ(CallRun(books.File("empty.txt").c_str(), &out), 0);
    EXPECT_EQ(out, "");
    EXPECT_FALSE(FileExists(dir + "/quill.txt"));
  }
}

TEST_F(RunDriver, ALinkOrFifoPlantedAtTheListPathIsNotFollowed) {
  WriteFile(books.File("empty.txt"), "");
  const std::string target = books.File("target.txt");
  WriteFile(target, "keep me");
  ASSERT_EQ(symlink(target.c_str(), listPath.c_str()), 0);
  std::string out;
  EXPECT_EQ(CallRun(books.File("empty.txt").c_str(), &out), 0);
  EXPECT_EQ(out, listPath);
  EXPECT_EQ(ReadFile(target), "keep me");

  ASSERT_EQ(unlink(listPath.c_str()), 0);
  // Opening a FIFO for writing normally waits for a reader, and there is none here, so the run
  // must return 0 without blocking.
  ASSERT_EQ(mkfifo(listPath.c_str(), 0600), 0);
  EXPECT_EQ(CallRun(books.File("empty.txt").c_str(), &out), 0);
  ASSERT_EQ(unlink(listPath.c_str()), 0);
  ASSERT_EQ(mkdir(listPath.c_str(), 0700), 0);  // cannot be created at all
  EXPECT_EQ(CallRun(books.File("empty.txt").c_str(), &out), 0);
}

TEST_F(RunDriver, TheLocaleIsLeftAsItIsOnEveryWayOut) {
  WriteFile(books.File("empty.txt"), "");
  WriteFile(books.File("text.txt"), std::string(300, 'a'));
  ASSERT_EQ(mkdir(books.File("dir").c_str(), 0700), 0);
  for (const char* locale : {"C", "C.UTF-8"}) {
    // A locale that is not installed makes setlocale return null, and that round is skipped.
    if (std::setlocale(LC_CTYPE, locale) == nullptr) continue;
    const std::string before = CtypeLocale();
    for (const std::string& input : {books.File("empty.txt"), books.File("text.txt"),
                                     books.File("absent"), books.File("dir")}) {
      CallRun(input.c_str(), nullptr);
      EXPECT_EQ(CtypeLocale(), before) << input;
    }
  }
  // The locale belongs to the whole process, so it is set to "C" for the tests that follow.
  std::setlocale(LC_CTYPE, "C");
}

TEST_F(RunDriver, InputsOfFourGibibytesOrMoreAreRefused) {
  const std::string big = books.File("big.txt");
  WriteFile(big, "");
  // The size is 4,294,967,296, one more than 32 bits can hold. Growing the file with truncate
  // leaves a hole, so a file system with sparse files stores almost nothing.
  if (truncate(big.c_str(), 0x100000000LL) != 0) GTEST_SKIP() << "no sparse files here";
  EXPECT_EQ(CallRun(big.c_str(), nullptr), 0);
  EXPECT_EQ(ReadFile(listPath), "");
}

}  // namespace
}  // namespace fenmark::test

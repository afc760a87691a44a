// Paths a host may hand over or find in its environment: very long, not UTF-8, not regular
// files, planted where the list file goes. Each gives a clear result, and nothing is written
// outside the temporary directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "legacy/run_driver.h"
#include "tests/test_support.h"

namespace fenmark::test {
namespace {

constexpr std::size_t kOutPathBytes = 518;  // what callers are told to provide
const std::string kHeading = "\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0";       // 第一章 in UTF-8
const std::string kOtherHeading = "\xE7\xAC\xAC\xE4\xBA\x8C\xE7\xAB\xA0";  // 第二章
const std::string kIdeograph = "\xE7\xAB\xA0";                             // 章

std::string CtypeLocale() { return std::setlocale(LC_CTYPE, nullptr); }

// A book whose list is one entry titled with the heading's bytes in code page 936.
std::string BookWith(const std::string& heading) { return heading + "\n" + std::string(200, 'a'); }

// Creates base/..., a chain of directories whose path (without a trailing '/') is exactly
// `bytes` bytes long, of which `wide` are three-byte characters; returns it.
std::string MakeDirectory(const std::string& base, std::size_t bytes, std::size_t wide) {
  if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) ADD_FAILURE() << "mkdir " << base;
  std::string path = base;
  std::size_t wideLeft = wide;
  while (path.size() < bytes) {
    const std::size_t remaining = bytes - path.size();
    std::size_t length = std::min<std::size_t>(remaining - 1, 200);
    if (remaining - 1 - length == 1) --length;  // never leave one byte, too short for "/x"
    std::string component;
    while (component.size() + 3 <= length && wideLeft > 0) {
      component += kIdeograph;
      --wideLeft;
    }
    component.resize(length, 'd');
    path += "/" + component;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) ADD_FAILURE() << "mkdir " << path;
  }
  return path;
}

class HostilePaths : public ::testing::Test {
 protected:
  struct Outcome {
    int result = -1;
    std::string outPath;
  };

  // One call with an outPath of exactly the promised size between guard bytes; checks that the
  // guards, the descriptors and the locale are as before.
  Outcome Call(const char* input) {
    std::vector<char> buffer(kOutPathBytes + 64, '#');
    char* out = buffer.data() + 32;
    const int descriptors = CountOpenDescriptors();
    const std::string locale = CtypeLocale();
    Outcome outcome;
    outcome.result = RunBookmarkJob(input, out);
    EXPECT_EQ(CountOpenDescriptors(), descriptors) << input;
    EXPECT_EQ(CtypeLocale(), locale) << input;
    for (std::size_t i = 0; i < 32; ++i) {
      EXPECT_EQ(buffer[i], '#');
      EXPECT_EQ(buffer[32 + kOutPathBytes + i], '#');
    }
    outcome.outPath.assign(out, strnlen(out, kOutPathBytes));
    return outcome;
  }

  std::string List() const { return FileExists(listPath) ? ReadFile(listPath) : "<none>"; }

  ScratchDir temp;
  ScratchDir books;
  ScopedEnv env{"TMPDIR", temp.path().c_str()};
  std::string listPath = temp.File("quill.txt");
};

std::string ListTitle(const std::string& list) {
  std::vector<ListEntry> entries;
  if (!ParseListFile(list, &entries) || entries.size() != 1) return "<" + list + ">";
  return entries[0].title;
}

TEST_F(HostilePaths, LongInputPaths) {
  // Close to the system's limit, in ASCII and in three-byte characters: read like any other.
  for (const std::size_t wide : {std::size_t{0}, std::size_t{900}}) {
    const std::string dir = MakeDirectory(books.path() + "/w" + std::to_string(wide), 3900, wide);
    const std::string book = dir + "/book.txt";
    WriteFile(book, BookWith(kHeading));
    const Outcome outcome = Call(book.c_str());
    EXPECT_EQ(outcome.result, 1) << book.size();
    EXPECT_EQ(ListTitle(List()), "\xB5\xDA\xD2\xBB\xD5\xC2");  // 第一章 in code page 936
  }
  // Past the limits: the open fails.
  const std::string tooLong = books.path() + "/" + std::string(5000, 'a');
  const std::string longName = books.path() + "/" + std::string(300, 'a') + ".txt";
  for (const std::string& path : {tooLong, longName}) {
    const Outcome outcome = Call(path.c_str());
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.outPath, listPath);
    EXPECT_EQ(List(), "");
  }
}

// The temporary directory with its separator must stay under 255 characters.
TEST_F(HostilePaths, TemporaryDirectoryAtItsBound) {
  WriteFile(books.File("book.txt"), BookWith(kHeading));
  for (const std::size_t bytes : {std::size_t{253}, std::size_t{254}}) {
    const std::string dir = MakeDirectory(temp.path() + "/a" + std::to_string(bytes), bytes, 0);
    ASSERT_EQ(dir.size(), bytes);
    ScopedEnv tmpdir("TMPDIR", dir.c_str());
    const Outcome outcome = Call(books.File("book.txt").c_str());
    const bool fits = bytes + 1 < 255;
    EXPECT_EQ(outcome.result, fits ? 1 : 0) << bytes;
    EXPECT_EQ(outcome.outPath, fits ? dir + "/quill.txt" : "") << bytes;
    EXPECT_EQ(FileExists(dir + "/quill.txt"), fits) << bytes;
  }
}

// The list path with its terminator may take all of the caller's 518 bytes, not one more.
TEST_F(HostilePaths, TemporaryPathsAtTheOutPathBound) {
  WriteFile(books.File("book.txt"), BookWith(kHeading));
  const std::size_t name = std::strlen("/quill.txt");
  for (const std::size_t bytes : {kOutPathBytes - 1 - name, kOutPathBytes - name}) {
    const std::string dir = MakeDirectory(temp.path() + "/b" + std::to_string(bytes), bytes, 150);
    ASSERT_EQ(dir.size(), bytes);
    ScopedEnv tmpdir("TMPDIR", dir.c_str());
    const Outcome outcome = Call(books.File("book.txt").c_str());
    const bool fits = dir.size() + name + 1 <= kOutPathBytes;
    EXPECT_EQ(outcome.result, fits ? 1 : 0) << bytes;
    EXPECT_EQ(outcome.outPath, fits ? dir + "/quill.txt" : "") << bytes;
    EXPECT_EQ(FileExists(dir + "/quill.txt"), fits) << bytes;
  }
}

// Paths are bytes: one that is not UTF-8 opens exactly the file it names, never the file of its
// U+FFFD-replaced reading, and a cut sequence that names no file opens none.
TEST_F(HostilePaths, NonUtf8BytesInTheInputPath) {
  const std::string gbkName = books.File("\xB5\xDA.txt");                // 第 in GBK: not UTF-8
  const std::string decoy = books.File("\xEF\xBF\xBD\xEF\xBF\xBD.txt");  // two U+FFFD
  WriteFile(gbkName, BookWith(kHeading));
  WriteFile(decoy, BookWith(kOtherHeading));
  const Outcome found = Call(gbkName.c_str());
  EXPECT_EQ(found.result, 1);
  EXPECT_EQ(ListTitle(List()), "\xB5\xDA\xD2\xBB\xD5\xC2");  // 第一章, not the decoy's 第二章
  const Outcome missing = Call(books.File("\xE7\xAC").c_str());
  EXPECT_EQ(missing.result, 0);
  EXPECT_EQ(List(), "");
}

TEST_F(HostilePaths, NonUtf8BytesInTmpdir) {
  WriteFile(books.File("book.txt"), BookWith(kHeading));
  const std::string dir = temp.File("t\xFF");
  const std::string decoy = temp.File("t\xEF\xBF\xBD");
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(decoy.c_str(), 0700), 0);
  ScopedEnv tmpdir("TMPDIR", dir.c_str());
  const Outcome outcome = Call(books.File("book.txt").c_str());
  EXPECT_FALSE(FileExists(decoy + "/quill.txt"));
  if (outcome.result == 1) {
    EXPECT_EQ(outcome.outPath, dir + "/quill.txt");
  } else {
    EXPECT_EQ(outcome.outPath, "");
    EXPECT_FALSE(FileExists(dir + "/quill.txt"));
  }
}

// What is planted at the list path is refused without touching what it leads to.
TEST_F(HostilePaths, PlantedListPaths) {
  WriteFile(books.File("book.txt"), BookWith(kHeading));
  const std::string outside = books.File("outside.txt");
  struct Plant {
    const char* name;
    std::function<void()> make;
  };
  const std::vector<Plant> plants = {
      {"dangling link", [&] { ASSERT_EQ(symlink(outside.c_str(), listPath.c_str()), 0); }},
      {"link to a directory",
       [&] { ASSERT_EQ(symlink(books.path().c_str(), listPath.c_str()), 0); }},
      {"hard link",
       [&] {
         WriteFile(outside, "keep me");
         ASSERT_EQ(link(outside.c_str(), listPath.c_str()), 0);
       }},
      {"socket",
       [&] {
         const int s = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(listPath.size(), sizeof address.sun_path);
         std::memcpy(address.sun_path, listPath.c_str(), listPath.size() + 1);
         ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(s);
       }},
  };
  for (const Plant& plant : plants) {
    std::filesystem::remove_all(outside);
    std::filesystem::remove(listPath);
    plant.make();
    const Outcome outcome = Call(books.File("book.txt").c_str());
    EXPECT_EQ(outcome.result, 0) << plant.name;
    EXPECT_EQ(outcome.outPath, listPath) << plant.name;
    if (std::string(plant.name) == "hard link") {
      EXPECT_EQ(ReadFile(outside), "keep me");
    } else {
      EXPECT_FALSE(FileExists(outside)) << plant.name;
    }
    EXPECT_FALSE(FileExists(books.File("quill.txt"))) << plant.name;
  }
}

TEST_F(HostilePaths, AListFileOfAnotherUserIsNotWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  WriteFile(books.File("book.txt"), BookWith(kHeading));
  WriteFile(listPath, "theirs");
  ASSERT_EQ(chown(listPath.c_str(), 65534, 65534), 0);
  const Outcome outcome = Call(books.File("book.txt").c_str());
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(ReadFile(listPath), "theirs");
}

// A TMPDIR that is not a directory is not used: the run falls back to the private directory
// (or, when that is not usable either, gives 0 and no path), and writes nothing near TMPDIR.
TEST_F(HostilePaths, TmpdirThatIsNotADirectory) {
  WriteFile(books.File("book.txt"), BookWith(kHeading));
  const std::string file = temp.File("file");
  WriteFile(file, "keep me");
  const std::string fifo = temp.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string linkToFile = temp.File("link");
  ASSERT_EQ(symlink(file.c_str(), linkToFile.c_str()), 0);
  const PrivateTempDirectoryLock lock;
  const std::string privateList = lock.directory() + "/quill.txt";
  for (const std::string& tmpdir :
       {file, file + "/", fifo, linkToFile, temp.File("dangling"), std::string()}) {
    ScopedEnv env2("TMPDIR", tmpdir.c_str());
    const Outcome outcome = Call(books.File("book.txt").c_str());
    if (outcome.result == 1) {
      EXPECT_EQ(outcome.outPath, privateList) << tmpdir;
    } else {
      EXPECT_EQ(outcome.outPath, "") << tmpdir;
    }
    EXPECT_EQ(ReadFile(file), "keep me");
    EXPECT_FALSE(FileExists(tmpdir + "quill.txt")) << tmpdir;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()),
                          std::filesystem::directory_iterator()),
            3);
}

// Inputs that are not regular files are refused at once: no read that never ends or blocks.
TEST_F(HostilePaths, InputsThatAreNotRegularFiles) {
  const std::string fifo = books.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string loop = books.File("loop");
  ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
  const std::string linkToDir = books.File("dirlink");
  ASSERT_EQ(symlink(books.path().c_str(), linkToDir.c_str()), 0);
  WriteFile(books.File("book.txt"), BookWith(kHeading));
  for (const std::string& input : {books.path(), linkToDir, fifo, std::string("/dev/zero"),
                                   std::string("/dev/null"), loop, books.File("book.txt") + "/"}) {
    const Outcome outcome = Call(input.c_str());
    EXPECT_EQ(outcome.result, 0) << input;
    EXPECT_EQ(outcome.outPath, listPath) << input;
    EXPECT_EQ(List(), "") << input;
  }
}

// The previous list handed back as the book: nothing is emptied, the book stays as it was.
TEST_F(HostilePaths, TheListFileAsInput) {
  WriteFile(listPath, BookWith(kHeading));
  const Outcome outcome = Call(listPath.c_str());
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(List(), BookWith(kHeading));
}

}  // namespace
}  // namespace fenmark::test

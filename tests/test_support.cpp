#include "tests/test_support.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fenmark::test {

ScratchDir::ScratchDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "fenmark-test-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::string Show(std::u16string_view text) {
  std::string out;
  for (const char16_t ch : text) {
    if (ch >= 0x20 && ch < 0x7F) {
      out.push_back(static_cast<char>(ch));
    } else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "<%04X>", static_cast<unsigned>(ch));
      out += buf;
    }
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const ApiHeading& g) {
  return out << "{" << g.text << " | " << g.volume << " | " << g.part << ", level " << g.level
             << ", offset " << g.offset << ", length " << g.length << ", line " << g.line
             << ", chapter " << g.chapter << "}";
}

int KeepHeading(const fenmark_heading* h, void* user) {
  static_cast<std::vector<ApiHeading>*>(user)->push_back(
      {h->text, h->volume, h->part, h->level, h->offset, h->length, h->line, h->chapter});
  return 0;
}

std::string MarkerBytes(fenmark_encoding encoding) {
  switch (encoding) {
    case FENMARK_UTF8:
      return "\xE7\xAC\xAC";
    case FENMARK_UTF16BE:
      return std::string("\x7B\x2C", 2);
    case FENMARK_UTF16LE:
      return std::string("\x2C\x7B", 2);
    case FENMARK_GBK:
      return "\xB5\xDA";
    case FENMARK_BIG5:
      return "\xB2\xC4";
  }
  return "";
}

int CountOpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

bool MemoryIsInstrumented() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return std::getenv("FENMARK_UNDER_VALGRIND") != nullptr;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    had_ = true;
    old_ = old;
  }
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (had_) {
    setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

PrivateTempDirectoryLock::PrivateTempDirectoryLock()
    : directory_("/tmp/fenmark-" + std::to_string(geteuid())) {
  const std::string lock = directory_ + ".test-lock";
  fd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0 || flock(fd_, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + lock);
}

PrivateTempDirectoryLock::~PrivateTempDirectoryLock() { close(fd_); }

}  // namespace fenmark::test

#include "legacy/run_driver.h"

namespace fenmark::test {

RunOutcome RunOnFile(const std::string& path) {
  ScratchDir temp;
  ScopedEnv env("TMPDIR", temp.path().c_str());
  RunOutcome outcome;
  char out[520] = {};
  try {
    outcome.result = RunBookmarkJob(path.c_str(), out);
  } catch (...) {
    outcome.result = -2;
  }
  outcome.outPath = out;
  const std::string listPath = temp.File("quill.txt");
  outcome.listExists = FileExists(listPath);
  if (outcome.listExists) outcome.list = ReadFile(listPath);
  return outcome;
}

RunOutcome RunOnBytes(const std::string& bytes) {
  ScratchDir input;
  const std::string path = input.File("book.txt");
  WriteFile(path, bytes);
  return RunOnFile(path);
}

}  // namespace fenmark::test

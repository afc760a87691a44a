// Small helpers shared by the tests: scratch directories and files.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "fenmark.h"
#include "legacy/list_file.h"

namespace fenmark::test {

// A fresh private directory under the system's temporary directory, removed with its content.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }  // ends without '/'
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// UTF-16 text readable in a test message: printable ASCII as it is, other units as <XXXX>.
std::string Show(std::u16string_view text);
inline std::string Show(const char16_t* text) { return Show(std::u16string_view(text)); }

// A heading as the modern API hands it over, its strings copied.
struct ApiHeading {
  std::string text, volume, part;
  int level = 0;
  std::uint64_t offset = 0, length = 0, line = 0;
  std::string chapter;
  bool operator==(const ApiHeading& o) const {
    return text == o.text && volume == o.volume && part == o.part && level == o.level &&
           offset == o.offset && length == o.length && line == o.line && chapter == o.chapter;
  }
};
std::ostream& operator<<(std::ostream& out, const ApiHeading& heading);

// Options that name their rules.
inline fenmark_options RulesOptions(fenmark_rules rules) {
  return fenmark_options{sizeof(fenmark_options), rules, 0};
}

// A fenmark_heading_fn that appends each heading to the std::vector<ApiHeading> at user.
int KeepHeading(const fenmark_heading* heading, void* user);

// The bytes of the marker 第 in an encoding.
std::string MarkerBytes(fenmark_encoding encoding);

// The descriptors this process has open.
int CountOpenDescriptors();

// True under AddressSanitizer or valgrind, whose allocators keep freed blocks resident: resident
// memory then says nothing about the library's own use.
bool MemoryIsInstrumented();

// Sets an environment variable for the life of the object, restoring the old value after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);  // value null: unset
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

// The directory the run falls back to without a usable TMPDIR is one per user, shared by every
// process of that user. Tests that use it hold this lock, so that runs at the same time (ctest -j,
// another checkout) do not see each other's changes to it.
class PrivateTempDirectoryLock {
 public:
  PrivateTempDirectoryLock();
  ~PrivateTempDirectoryLock();
  PrivateTempDirectoryLock(const PrivateTempDirectoryLock&) = delete;
  PrivateTempDirectoryLock& operator=(const PrivateTempDirectoryLock&) = delete;

  const std::string& directory() const { return directory_; }

 private:
  std::string directory_;
  int fd_ = -1;
};

}  // namespace fenmark::test

namespace fenmark::test {

// Runs the export on the given bytes, with TMPDIR pointing at a fresh scratch directory.
struct RunOutcome {
  int result = -1;
  std::string outPath;
  std::string list;  // the list file's bytes ("" when there is none)
  bool listExists = false;
};
RunOutcome RunOnBytes(const std::string& bytes);
RunOutcome RunOnFile(const std::string& path);

}  // namespace fenmark::test

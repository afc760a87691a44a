#include "tool/standard_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fenmark::tool {
namespace {

// Pipes up to this size are scanned in memory.
constexpr std::size_t kHeldBytes = 1 << 20;
constexpr std::size_t kChunkBytes = 1 << 16;

// The name /dev/fd gives an open file, when opening it reaches that same file.
std::string DescriptorName(int fd) {
  const std::string name = "/dev/fd/" + std::to_string(fd);
  struct stat byName;
  struct stat open;
  if (::stat(name.c_str(), &byName) != 0 || ::fstat(fd, &open) != 0 ||
      byName.st_dev != open.st_dev || byName.st_ino != open.st_ino) {
    return "";
  }
  return name;
}

// Reads up to count bytes, as many as there are; -1 on an error.
ssize_t ReadSome(int fd, char* out, std::size_t count) {
  ssize_t n;
  do {
    n = ::read(fd, out, count);
  } while (n < 0 && errno == EINTR);
  return n;
}

bool WriteAll(int fd, const char* data, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

StandardInput::~StandardInput() {
  if (spill_ >= 0) ::close(spill_);
  if (!spillName_.empty()) ::unlink(spillName_.c_str());
}

std::string StandardInput::Open() {
  struct stat st;
  if (::fstat(STDIN_FILENO, &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (S_ISREG(st.st_mode) && ::lseek(STDIN_FILENO, 0, SEEK_CUR) == 0) {
    path_ = DescriptorName(STDIN_FILENO);
    if (!path_.empty()) return "";
  }
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode)) {
    return ::isatty(STDIN_FILENO) == 1 ? "a terminal, not a book" : "not a regular file";
  }
  std::vector<char> chunk(kChunkBytes);
  while (bytes_.size() < kHeldBytes) {
    const ssize_t n = ReadSome(STDIN_FILENO, chunk.data(), chunk.size());
    if (n < 0) return std::string("cannot read it: ") + std::strerror(errno);
    if (n == 0) return "";
    bytes_.append(chunk.data(), static_cast<std::size_t>(n));
  }
  return Spill();
}

// Writes what was read and the rest of standard input to a temporary file only this user can
// read, unnamed at once where /dev/fd can reach it.
std::string StandardInput::Spill() {
  const char* dir = std::getenv("TMPDIR");
  std::string name =
      std::string(dir != nullptr && dir[0] != '\0' ? dir : "/tmp") + "/fenmark-stdin-XXXXXX";
  spill_ = ::mkstemp(name.data());
  if (spill_ < 0) {
    return "cannot make a temporary file in " + name.substr(0, name.rfind('/')) + ": " +
           std::strerror(errno);
  }
  path_ = DescriptorName(spill_);
  if (path_.empty()) {
    path_ = name;
    spillName_ = name;
  } else {
    ::unlink(name.c_str());
  }
  const auto spillError = [&] {
    return "cannot write the temporary file " + name + ": " + std::strerror(errno);
  };
  if (!WriteAll(spill_, bytes_.data(), bytes_.size())) return spillError();
  std::string().swap(bytes_);
  std::vector<char> chunk(kChunkBytes);
  for (;;) {
    const ssize_t n = ReadSome(STDIN_FILENO, chunk.data(), chunk.size());
    if (n < 0) return std::string("cannot read it: ") + std::strerror(errno);
    if (n == 0) return "";
    if (!WriteAll(spill_, chunk.data(), static_cast<std::size_t>(n))) return spillError();
  }
}

}  // namespace fenmark::tool

// The list file on POSIX: our own buffered text-mode stream.
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault_injection.h"
#include "platform/platform.h"

namespace fenmark::platform {
namespace {

constexpr std::size_t kFlushBytes = 64 * 1024;

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = FENMARK_FAULT(ListWrite) ? (errno = ENOSPC, -1) : ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

struct ListStream::Impl {
  int fd = -1;
  bool failed = false;
  std::string buffer;  // pending bytes, LF already expanded

  void Flush() {
    if (!failed && !buffer.empty() && !WriteAll(fd, buffer.data(), buffer.size())) failed = true;
    buffer.clear();
  }
};

ListStream::~ListStream() {
  if (impl_ != nullptr) {
    if (impl_->fd >= 0) ::close(impl_->fd);
    delete impl_;
  }
}

bool ListStream::Create(const PathString& path) {
  if (path.empty() || impl_ != nullptr || FENMARK_FAULT(ListCreate)) return false;
  // A link planted at the fixed name is refused, and a FIFO there must not stall us.
  const int fd =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) return false;
  // Ours alone: not a hard link or another user's file planted there, and no other run writing
  // it at the same time (the lock lasts until the close).
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
      st.st_uid != ::geteuid() || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  impl_ = new Impl;
  impl_->fd = fd;
  return true;
}

bool ListStream::IsSameFile(FileHandle input) const {
  struct stat list;
  struct stat book;
  return impl_ != nullptr && ::fstat(impl_->fd, &list) == 0 &&
         ::fstat(static_cast<int>(input), &book) == 0 && list.st_dev == book.st_dev &&
         list.st_ino == book.st_ino;
}

bool ListStream::Empty() { return impl_ != nullptr && ::ftruncate(impl_->fd, 0) == 0; }

void ListStream::Write(const std::string& bytes) {
  if (impl_ == nullptr || impl_->fd < 0) return;
  for (const char byte : bytes) {
    if (byte == '\n') impl_->buffer.push_back('\r');
    impl_->buffer.push_back(byte);
  }
  if (impl_->buffer.size() >= kFlushBytes) impl_->Flush();
}

bool ListStream::Close() {
  if (impl_ == nullptr || impl_->fd < 0) return false;
  impl_->Flush();
  const bool closed = ::close(impl_->fd) == 0;
  impl_->fd = -1;
  if (!closed || FENMARK_FAULT(ListClose)) impl_->failed = true;
  return !impl_->failed;
}

}  // namespace fenmark::platform

namespace fenmark::platform {
namespace {
pthread_mutex_t legacyRuns = PTHREAD_MUTEX_INITIALIZER;
pthread_once_t forkHandlerOnce = PTHREAD_ONCE_INIT;

// A child of a fork has only the forking thread: a run that another thread was inside never
// ends there, so the child starts with the lock free.
void FreeLockInChild() { legacyRuns = PTHREAD_MUTEX_INITIALIZER; }
void InstallForkHandler() { ::pthread_atfork(nullptr, nullptr, FreeLockInChild); }
}  // namespace

LegacyRunLock::LegacyRunLock() {
  ::pthread_once(&forkHandlerOnce, InstallForkHandler);
  ::pthread_mutex_lock(&legacyRuns);
}
LegacyRunLock::~LegacyRunLock() { ::pthread_mutex_unlock(&legacyRuns); }

}  // namespace fenmark::platform

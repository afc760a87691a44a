// Input files on POSIX: a read-only descriptor read at explicit offsets.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault_injection.h"
#include "platform/platform.h"

namespace fenmark::platform {

FileHandle OpenInputFileUtf8(const char* path) {
  if (path == nullptr || path[0] == '\0' || FENMARK_FAULT(OpenInput)) return kInvalidFile;
  // Only regular files are books, and opening anything else may act on it (a FIFO's writer
  // goes on, a tape rewinds, a watchdog starts): the path is looked at before it is opened.
  struct stat named;
  if (::stat(path, &named) != 0) return kInvalidFile;
  if (!S_ISREG(named.st_mode)) {
    errno = EINVAL;
    return kInvalidFile;
  }
  // O_NONBLOCK so that what the name became meanwhile cannot stall the open; it must still be
  // the file looked at.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return kInvalidFile;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != named.st_dev ||
      st.st_ino != named.st_ino) {
    ::close(fd);
    errno = EINVAL;
    return kInvalidFile;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool NameSameFile(const PathString& a, const PathString& b) {
  struct stat first;
  struct stat second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

FileHandle OpenInputFile(const PathString& path) { return OpenInputFileUtf8(path.c_str()); }

bool ReadInputFileAt(FileHandle file, std::uint64_t offset, void* buffer, std::uint32_t count,
                     std::uint32_t* bytesRead) {
  std::uint32_t done = 0;
  bool ok = true;
  auto* out = static_cast<unsigned char*>(buffer);
  while (done < count) {
    const ssize_t n = FENMARK_FAULT(ReadInput)
                          ? (errno = EIO, -1)
                          : ::pread(static_cast<int>(file), out + done, count - done,
                                    static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    done += static_cast<std::uint32_t>(n);
  }
  if (bytesRead != nullptr) *bytesRead = done;
  return ok;
}

bool GetInputFileStamp(FileHandle file, FileStamp* stamp) {
  struct stat st;
  if (FENMARK_FAULT(InputSize)) return false;
  if (::fstat(static_cast<int>(file), &st) != 0 || st.st_size < 0) return false;
  stamp->size = static_cast<std::uint64_t>(st.st_size);
  stamp->modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp->changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return true;
}

bool GetInputFileSize(FileHandle file, std::uint64_t* size) {
  FileStamp stamp;
  if (!GetInputFileStamp(file, &stamp)) return false;
  *size = stamp.size;
  return true;
}

void CloseInputFile(FileHandle file) {
  if (file != kInvalidFile) ::close(static_cast<int>(file));
}

}  // namespace fenmark::platform

// Input file on POSIX: a read-only descriptor with Win32-shaped 32-bit positions.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fault_injection.h"
#include "platform/platform.h"

namespace fenmark::platform {

FileHandle OpenInputFile(const std::u16string& path) {
  const std::string narrow = PathToNarrow(path);
  if (narrow.empty() || FENMARK_FAULT(OpenInput)) return kInvalidFile;
  // O_NONBLOCK so that a FIFO cannot stall the open; only regular files are books.
  const int fd = ::open(narrow.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return kInvalidFile;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kInvalidFile;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool ReadInputFile(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* bytesRead) {
  std::uint32_t done = 0;
  bool ok = true;
  auto* out = static_cast<unsigned char*>(buffer);
  while (done < count) {
    const ssize_t n = FENMARK_FAULT(ReadInput)
                          ? (errno = EIO, -1)
                          : ::read(static_cast<int>(file), out + done, count - done);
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

std::uint32_t SeekInputFile(FileHandle file, std::int32_t distance, SeekOrigin origin) {
  if (FENMARK_FAULT(SeekInput)) return kInvalidPosition;
  const off_t at = ::lseek(static_cast<int>(file), static_cast<off_t>(distance),
                           origin == SeekOrigin::Begin ? SEEK_SET : SEEK_CUR);
  if (at < 0 || static_cast<std::uint64_t>(at) >= kInvalidPosition) return kInvalidPosition;
  return static_cast<std::uint32_t>(at);
}

bool GetInputFileSize(FileHandle file, std::uint64_t* size) {
  struct stat st;
  if (FENMARK_FAULT(InputSize)) return false;
  if (::fstat(static_cast<int>(file), &st) != 0 || st.st_size < 0) return false;
  *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

void CloseInputFile(FileHandle file) {
  if (file != kInvalidFile) ::close(static_cast<int>(file));
}

}  // namespace fenmark::platform

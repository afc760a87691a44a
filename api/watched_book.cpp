#include "api/watched_book.h"

namespace fenmark::api {

bool WatchedBook::ReadAt(std::uint64_t offset, unsigned char* out, std::size_t count) {
  std::uint64_t size = 0;
  return platform::GetInputFileSize(file_, &size) && size == stamp_.size &&
         reader_.ReadAt(offset, out, count);
}

bool WatchedBook::Unchanged() const {
  platform::FileStamp now;
  return platform::GetInputFileStamp(file_, &now) && now == stamp_;
}

}  // namespace fenmark::api

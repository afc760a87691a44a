// A book on disk as the modern API reads it: a scan of a file that something writes meanwhile
// would give headings of neither version, so any sign of a change fails the scan.
#pragma once

#include "core/read/file_source.h"
#include "platform/platform.h"

namespace fenmark::api {

class WatchedBook final : public ByteSource {
 public:
  // stamp: taken once the book was opened, before anything of it was read.
  WatchedBook(platform::FileHandle file, const platform::FileStamp& stamp)
      : file_(file), stamp_(stamp), reader_(file, stamp.size) {}
  std::uint64_t Size() const override { return stamp_.size; }
  // Fails as soon as the size differs from the first one, as well as when the read does.
  bool ReadAt(std::uint64_t offset, unsigned char* out, std::size_t count) override;
  // Whether size and times are still those of the start; a file shrunk and grown back, or
  // overwritten in place, keeps its size but not its times.
  bool Unchanged() const;

 private:
  platform::FileHandle file_;
  platform::FileStamp stamp_;
  FileSource reader_;
};

}  // namespace fenmark::api

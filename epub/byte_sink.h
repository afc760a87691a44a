// Where the archive's bytes go: a file, a caller's callback, or a counter that only measures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "epub/crc32.h"

namespace fenmark::epub {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // False when the bytes could not be taken; the writer then stops.
  virtual bool Write(const void* data, std::size_t size) = 0;
};

// Takes everything, keeping only its size and CRC-32: what a stored entry's header needs before
// its bytes are written.
class MeasuringSink final : public ByteSink {
 public:
  bool Write(const void* data, std::size_t size) override {
    crc_ = Crc32(crc_, data, size);
    size_ += size;
    return true;
  }
  std::uint32_t crc() const { return crc_; }
  std::uint64_t size() const { return size_; }

 private:
  std::uint32_t crc_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace fenmark::epub

// Where a scan's bytes come from: a file or memory. Reads name their offset, so the block loop
// only ever moves forward and a look ahead for the end of a heading's line disturbs nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fenmark {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads exactly count bytes at offset; false when they cannot be read (a failure, or a file
  // that shrank under the scan).
  virtual bool ReadAt(std::uint64_t offset, unsigned char* out, std::size_t count) = 0;
  // All Size() bytes where they already lie in memory, to be scanned there; null when they must
  // be read.
  virtual const unsigned char* InPlace() const { return nullptr; }
};

class MemorySource final : public ByteSource {
 public:
  MemorySource(const void* data, std::size_t size)
      : data_(static_cast<const unsigned char*>(data)), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, unsigned char* out, std::size_t count) override {
    if (offset > size_ || count > size_ - offset) return false;
    if (count > 0) std::memcpy(out, data_ + offset, count);
    return true;
  }
  const unsigned char* InPlace() const override { return data_; }

 private:
  const unsigned char* data_;
  std::size_t size_;
};

}  // namespace fenmark

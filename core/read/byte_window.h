// A book's bytes for a scan that walks them forward: all of them where they lie in memory, or a
// window read from the book, moved on as the scan goes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/read/byte_source.h"

namespace fenmark {

class ByteWindow {
 public:
  static constexpr std::size_t kWindowBytes = 64 * 1024;
  // Each read asks for this much, after the bytes a move keeps: a whole read's worth as long as
  // a move keeps no more than kKeptBytes. Four times the usual 64 KiB: fewer calls into the
  // system (and fewer of the watched book's checks) cost less than the larger buffer.
  static constexpr std::size_t kReadBytes = 256 * 1024;
  static constexpr std::size_t kKeptBytes = 16 * 1024;

  explicit ByteWindow(ByteSource& book)
      : book_(book), inPlace_(book.InPlace()), size_(book.Size()) {
    if (inPlace_ == nullptr) storage_.resize(std::max(kWindowBytes, kReadBytes + kKeptBytes));
  }
  bool Holds(std::uint64_t from, std::uint64_t to) const {
    // A book in memory holds every byte up to its end, and none past it.
    if (inPlace_ != nullptr) return to <= size_;
    return from >= base_ && to <= base_ + filled_;
  }
  // Makes bytes [from, to) readable (to - from at most kWindowBytes); when the window moves it
  // starts at from. False when the bytes cannot be read.
  bool Load(std::uint64_t from, std::uint64_t to) {
    if (Holds(from, to)) return true;
    if (inPlace_ != nullptr) return false;  // past the end of a book in memory
    const std::uint64_t end = base_ + filled_;
    const auto kept = static_cast<std::size_t>(from >= base_ && from < end ? end - from : 0);
    if (kept > 0)
      std::copy(storage_.begin() + static_cast<std::ptrdiff_t>(from - base_),
                storage_.begin() + filled_, storage_.begin());
    base_ = from;
    const auto more = static_cast<std::size_t>(std::min<std::uint64_t>(
        std::min(kReadBytes, storage_.size() - kept), book_.Size() - from - kept));
    if (!book_.ReadAt(from + kept, storage_.data() + kept, more)) {
      filled_ = 0;
      return false;
    }
    filled_ = kept + more;
    return to <= base_ + filled_;
  }
  // The end of the bytes at hand.
  std::uint64_t End() const { return inPlace_ != nullptr ? size_ : base_ + filled_; }
  const unsigned char* At(std::uint64_t offset) const {
    return inPlace_ != nullptr ? inPlace_ + offset : storage_.data() + (offset - base_);
  }

 private:
  ByteSource& book_;
  const unsigned char* inPlace_;
  std::uint64_t size_;
  std::vector<unsigned char> storage_;
  std::uint64_t base_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace fenmark

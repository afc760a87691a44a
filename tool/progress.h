// Progress for a person watching: books done and MB/s, only when standard error is a terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace fenmark::tool {

class Progress {
 public:
  explicit Progress(std::size_t total);
  // Called once per book, in order, by one thread at a time.
  void Done(std::uint64_t bytes);

 private:
  std::size_t total_;
  bool shown_;
  std::size_t done_ = 0;
  std::uint64_t bytes_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace fenmark::tool

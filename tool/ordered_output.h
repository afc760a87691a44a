// The books' output in the order given, while several are scanned at once. The first book not yet
// finished streams to standard output; a later one's output waits in memory for its turn, and a
// book may start only while fewer than `window` books lie ahead of the first unfinished one, so
// what waits is bounded by the number of jobs, not by the batch.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tool/progress.h"
#include "tool/standard_output.h"

namespace fenmark::tool {

class OrderedOutput {
 public:
  // firstBook goes before the first book that prints anything, between before each later one.
  OrderedOutput(StandardOutput& out, std::size_t books, std::size_t window, std::string firstBook,
                std::string between);

  // Waits until book index may start.
  void WaitTurn(std::size_t index);
  void Write(std::size_t index, const std::string& text);
  // The book is done: its error (if any) goes to standard error after its output.
  void Finish(std::size_t index, const std::string& error, std::uint64_t bytes);
  bool failed() const { return out_.failed(); }
  // After the last Finish: whether no book had an error.
  bool allScanned() const { return !anyError_; }

 private:
  struct Slot {
    std::string waiting;
    std::string error;
    std::uint64_t bytes = 0;
    bool printed = false;
    bool done = false;
  };
  Slot& SlotOf(std::size_t index) { return slots_[index % slots_.size()]; }
  void Emit(Slot& slot, const std::string& text);

  StandardOutput& out_;
  std::size_t books_;
  std::vector<Slot> slots_;
  std::string firstBook_;
  std::string between_;
  bool anyPrinted_ = false;
  bool anyError_ = false;
  std::size_t head_ = 0;  // the first book not finished
  Progress progress_;
  std::mutex mutex_;
  std::condition_variable turn_;
};

}  // namespace fenmark::tool

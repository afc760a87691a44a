/*
 * Job threads call WaitTurn, Write and Finish for their book, in that order, and one mutex guards
 * all they share. The slots form a ring for the books from head_ on, and Finish alone moves head_.
 */
#include "tool/ordered_output.h"

#include <algorithm>
#include <utility>

#include "tool/messages.h"

namespace fenmark::tool {

OrderedOutput::OrderedOutput(StandardOutput& out, std::size_t books, std::size_t window,
                             std::string firstBook, std::string between)
    : out_(out),
      books_(books),
      slots_(std::max<std::size_t>(1, window)),
      firstBook_(std::move(firstBook)),
      between_(std::move(between)),
      progress_(books) {}

void OrderedOutput::WaitTurn(std::size_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  // With 4 slots and head_ at 2, books 2 to 5 may run; book 6 would land in book 2's slot.
  turn_.wait(lock, [&] { return index < head_ + slots_.size(); });
}

void OrderedOutput::Emit(Slot& slot, const std::string& text) {
  if (text.empty()) return;
  // Put only before a book's first text, so a book that prints nothing leaves no separator.
  if (!slot.printed) out_.Put(anyPrinted_ ? between_ : firstBook_);
  slot.printed = true;
  anyPrinted_ = true;
  out_.Put(text);
}

void OrderedOutput::Write(std::size_t index, const std::string& text) {
  const std::lock_guard<std::mutex> lock(mutex_);
  Slot& slot = SlotOf(index);
  if (index == head_) {
    Emit(slot, text);
  } else {
    slot.waiting += text;
  }
}

void OrderedOutput::Finish(std::size_t index, const std::string& error, std::uint64_t bytes) {
  const std::lock_guard<std::mutex> lock(mutex_);
  Slot& finished = SlotOf(index);
  finished.error = error;
  finished.bytes = bytes;
  finished.done = true;
  // One call can release several books: if 1 and 2 are done, finishing 0 moves head_ to 3.
  while (head_ < books_ && SlotOf(head_).done) {
    Slot& slot = SlotOf(head_);
    progress_.Done(slot.bytes);
    if (!slot.error.empty()) {
      out_.Flush();  // so that the message follows what the book printed
      Complain(slot.error);
      anyError_ = true;
    }
    slot = Slot{};
    ++head_;
    if (head_ < books_) {
      Slot& next = SlotOf(head_);
      Emit(next, next.waiting);
      // Swapping gives the memory back, which clear() need not do.
      std::string().swap(next.waiting);
    }
  }
  turn_.notify_all();
}

}  // namespace fenmark::tool

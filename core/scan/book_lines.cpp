#include "core/scan/book_lines.h"

#include <algorithm>
#include <utility>

namespace fenmark {

BookLines::BookLines(const BlockCodec& codec) : codec_(codec) {
  currentStorage_.map.Reset(codec);
  previousStorage_.map.Reset(codec);
  heldCurrent_.held = &currentStorage_;
  heldPrevious_.held = &previousStorage_;
}

BookLine BookLines::InBlock(std::size_t first, std::size_t end, std::size_t index) const {
  BookLine line;
  line.text = std::u16string_view(block_->units + first, std::min(end - first, kMaxLineText));
  line.number = firstNumber_ + index;
  line.first = first;
  line.endUnit = end;
  return line;
}

std::uint64_t BookLines::BlockByte(std::size_t unit) const {
  if (unit < cursorUnit_) {
    // Behind the cursor, counted back from the block's end: only the last lines are asked
    // about out of order.
    return blockEnd_ - block_->map.Bytes(block_->units, unit, block_->length);
  }
  cursorByte_ += block_->map.Bytes(block_->units, cursorUnit_, unit);
  cursorUnit_ = unit;
  return cursorByte_;
}

std::uint64_t BookLines::ByteAt(const BookLine& line, std::size_t unit) const {
  if (line.held != nullptr) {
    return line.held->ByteAt(unit);
  }
  return BlockByte(line.first + unit);
}

std::uint64_t BookLines::EndByte(const BookLine& line) const {
  if (line.held != nullptr) return line.held->end;
  return BlockByte(line.endUnit);
}

void BookLines::Keep(const BookLine& line, std::u16string& kept, ByteMap& map) const {
  const auto at = static_cast<std::uint32_t>(kept.size());
  kept.append(line.text);
  const auto& irregular =
      line.held != nullptr ? line.held->map.irregular() : block_->map.irregular();
  const std::size_t first = line.held != nullptr ? 0 : line.first;
  for (const auto& unit : irregular) {
    if (unit.index >= first && unit.index < first + line.text.size()) {
      map.irregular().push_back({static_cast<std::uint32_t>(at + unit.index - first), unit.extra});
    }
  }
}

void BookLines::Hold(const BookLine& line, HeldLine& storage, BookLine& held) const {
  storage.text.clear();
  storage.map.Reset(codec_);
  Keep(line, storage.text, storage.map);
  storage.start = ByteAt(line, 0);
  storage.end = EndByte(line);
  held.text = storage.text;
  held.number = line.number;
  held.held = &storage;
}

std::size_t BookLines::Feed(const DecodedBlock& block, std::uint64_t blockStart, bool reachesEnd,
                            LineSink& sink, bool* stopped) {
  *stopped = false;
  block_ = &block;
  blockEnd_ = blockStart + block.keptBytes;
  cursorUnit_ = 0;
  cursorByte_ = blockStart;
  const char16_t* units = block.units;
  const std::size_t length = block.length;

  // Every line end of the block, CR LF as one: a line is the text between two of them.
  FindLineEnds(lineEnds_, units, length, &unitEnds_, &ends_);
  // A CR last in the block may be the first half of a CR LF: its line is read again whole.
  if (!reachesEnd && !ends_.empty() && ends_.back().next == length && units[length - 1] == u'\r') {
    ends_.pop_back();
  }
  const std::size_t count = ends_.size();
  auto lineStart = [&](std::size_t i) { return i == 0 ? std::size_t{0} : ends_[i - 1].next; };
  auto lineEnd = [&](std::size_t i) { return i < count ? ends_[i].at : length; };

  std::size_t firstLine = 0;
  if (inLongLine_) {
    // The block's first line is the rest of a line longer than a block.
    if (count == 0 && !reachesEnd) return length;
    currentStorage_.end =
        count == 0 ? blockEnd_ : blockEnd_ - block.map.Bytes(units, ends_[0].at, length);
    inLongLine_ = false;
    firstLine = 1;
  }

  // Lines in this block, three at a time: the one judged, and those around it.
  BookLine slots[3];
  int free = 0;
  const BookLine* previous = haveCurrent_ ? &heldPrevious_ : &none_;
  const BookLine* current = haveCurrent_ ? &heldCurrent_ : nullptr;
  std::size_t resume = length;
  for (std::size_t i = firstLine; i <= count; ++i) {
    const std::size_t start = lineStart(i);
    if (i == count && start >= length) {
      // No line begins after the block's last line end: the next block's first does.
      firstNumber_ += count;
      break;
    }
    BookLine& line = slots[free];
    line = InBlock(start, lineEnd(i), i);
    if (i == count && !reachesEnd) {
      // The last line goes on in the next block, which begins with it; what came before waits
      // for it there. A line longer than a whole block is judged by its first units.
      firstNumber_ = line.number;
      if (start > 0) {
        resume = start;
        break;
      }
      if (current != nullptr && !sink.OnLine(*this, *previous, *current, line)) {
        *stopped = true;
        return length;
      }
      previous = current != nullptr ? current : &none_;
      current = &line;
      inLongLine_ = true;
      resume = length;
      break;
    }
    if (current != nullptr && !sink.OnLine(*this, *previous, *current, line)) {
      *stopped = true;
      return length;
    }
    previous = current != nullptr ? current : &none_;
    current = &line;
    free = (free + 1) % 3;
  }

  if (reachesEnd) {
    if (current != nullptr && !sink.OnLine(*this, *previous, *current, none_)) *stopped = true;
    haveCurrent_ = false;
    return length;
  }
  // Keep the waiting line and the one before it beyond this block's storage.
  if (previous == &heldCurrent_) {
    std::swap(previousStorage_, currentStorage_);
    heldPrevious_ = heldCurrent_;
    heldPrevious_.held = &previousStorage_;
    heldPrevious_.text = previousStorage_.text;
    previous = &heldPrevious_;
  } else if (previous != &heldPrevious_ && previous != &none_) {
    Hold(*previous, previousStorage_, heldPrevious_);
  } else if (previous == &none_) {
    previousStorage_.text.clear();
    heldPrevious_ = BookLine();
    heldPrevious_.held = &previousStorage_;
  }
  if (current != nullptr && current != &heldCurrent_) Hold(*current, currentStorage_, heldCurrent_);
  haveCurrent_ = current != nullptr;
  return resume;
}

}  // namespace fenmark

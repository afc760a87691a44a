#include "core/book_scan.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "core/bytes/raw_text.h"
#include "core/decode/block_decoder.h"
#include "core/entries/line_ends.h"
#include "core/parse/extended/rules.h"
#include "core/scan/block_scanner.h"
#include "core/scan/book_lines.h"
#include "core/scan/candidate_record.h"
#include "core/scan/extended_headings.h"
#include "core/scan/legacy_raw_block.h"
#include "core/scan/raw_line_scan.h"
#include "core/scan/sample_end.h"

namespace fenmark {
namespace {

// Fewer calls into the system, each with the watched book's check, for the same bytes: 256 KiB
// reads made the legacy file scans a tenth cheaper than 64 KiB ones; 512 KiB gained nothing more.
constexpr std::size_t kReadAheadBytes = 256 * 1024;

// Turns a block's stored headings into entries: offsets counted through the block's byte map,
// line numbers carried from block to block.
class EntryMaker {
 public:
  EntryMaker(ByteSource& book, const BlockCodec& codec) : finder_(book, codec) {}

  // Starts a block whose first byte is start and whose decoded bytes end at blockEnd.
  void BeginBlock(const DecodedBlock& block, std::uint64_t start, std::uint64_t blockEnd) {
    block_ = &block;
    start_ = start;
    blockEnd_ = blockEnd;
    counted_ = 0;
    countedBytes_ = 0;
    linesHere_ = 0;
    afterCrHere_ = count_.afterCr;
  }

  // False when the bytes ahead of the block cannot be read.
  bool Make(const FoundHeading& found, Heading* heading) {
    const char16_t* units = block_->units;
    const std::size_t pos = found.position;
    countedBytes_ += block_->map.Bytes(units, counted_, pos);
    linesHere_ += CountLineEnds(units + counted_, pos - counted_, afterCrHere_);
    counted_ = pos;

    heading->text = found.text;
    heading->volume = found.volume;
    heading->part = found.part;
    heading->title = found.title;
    heading->level = found.level;
    heading->offset = start_ + countedBytes_;
    heading->line = count_.lines + linesHere_ + 1;
    heading->blockEnd = blockEnd_;

    const std::size_t length = block_->length;
    std::size_t end = pos;
    while (end < length && !IsLineEndUnit(units[end])) ++end;
    if (end < length) {
      heading->length = block_->map.Bytes(units, pos, end);
    } else {
      std::uint64_t lineEnd = 0;
      if (!finder_.Find(blockEnd_, &lineEnd)) return false;
      heading->length = lineEnd - heading->offset;
    }
    return true;
  }

  // The line ends before the current block, for a block judged on its bytes.
  RawLineCount& count() { return count_; }

  // Ends the block: its first consumed units are the ones the next block does not read again.
  void EndBlock(std::size_t consumed) {
    const char16_t* units = block_->units;
    if (consumed < counted_) {
      // Nothing stored lies in a handed-back tail, but keep the count whole regardless.
      consumed = counted_;
    }
    linesHere_ += CountLineEnds(units + counted_, consumed - counted_, afterCrHere_);
    count_.lines += linesHere_;
    count_.afterCr = afterCrHere_;
  }

 private:
  LineEndFinder finder_;
  const DecodedBlock* block_ = nullptr;
  std::uint64_t start_ = 0;
  std::uint64_t blockEnd_ = 0;
  std::size_t counted_ = 0;
  std::uint64_t countedBytes_ = 0;
  std::uint64_t linesHere_ = 0;
  bool afterCrHere_ = false;
  RawLineCount count_;
};

// Reads a book's blocks, each from where the last one's hand-back puts it, cut from larger reads:
// fewer calls into the system for the same bytes.
class BlockReader {
 public:
  BlockReader(ByteSource& book, const BookLayout& layout)
      : book_(book),
        codec_(layout.codec),
        textStart_(layout.textStart),
        bufferStart_(layout.textStart) {}

  std::uint64_t size() const { return book_.Size(); }

  // The bytes of the block that starts at start, bytes[0, want), which stand for a read of
  // request bytes; false when they cannot be read. Valid until the next call.
  bool Fetch(std::uint64_t start, const unsigned char** bytes, std::size_t* want,
             std::size_t* request) {
    const std::uint64_t size = book_.Size();
    // The first read asks for as much as the book holds, mark and all; later reads for the rest.
    const std::uint64_t left = start == textStart_ ? size : size - start;
    *request = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, left));
    *want = static_cast<std::size_t>(std::min<std::uint64_t>(*request, size - start));
    if (const unsigned char* inPlace = book_.InPlace()) {
      *bytes = inPlace + start;
      return true;
    }
    // char16_t storage, so that little-endian text can be used where it was read; none for a
    // book in memory, or one whose passes read its bytes themselves.
    if (storage_.empty()) storage_.resize((kReadAheadBytes + kBlockBytes) / 2);
    auto* const buffer = reinterpret_cast<unsigned char*>(storage_.data());
    if (start < bufferStart_ || start + *want > bufferStart_ + buffered_) {
      // Keep what the block needs of the last read, then fill the buffer up.
      const std::uint64_t bufferEnd = bufferStart_ + buffered_;
      const auto kept = static_cast<std::size_t>(
          start >= bufferStart_ && start < bufferEnd ? bufferEnd - start : 0);
      if (kept > 0) std::memmove(buffer, buffer + (start - bufferStart_), kept);
      bufferStart_ = start;
      const auto more = static_cast<std::size_t>(
          std::min<std::uint64_t>(2 * storage_.size() - kept, size - start - kept));
      if (!book_.ReadAt(start + kept, buffer + kept, more)) return false;
      buffered_ = kept + more;
    }
    *bytes = buffer + (start - bufferStart_);
    return true;
  }

  // Decodes the block that starts at start; false when its bytes cannot be read.
  bool Read(std::uint64_t start, DecodedBlock& block) {
    const unsigned char* bytes = nullptr;
    std::size_t want = 0;
    std::size_t request = 0;
    if (!Fetch(start, &bytes, &want, &request)) return false;
    DecodeBlock(bytes, want, request, codec_, block);
    return true;
  }

 private:
  ByteSource& book_;
  BlockCodec codec_;
  std::uint64_t textStart_;
  std::vector<char16_t> storage_;
  std::uint64_t bufferStart_;  // the book's offset of the buffer's first byte
  std::size_t buffered_ = 0;
};

ScanStatus ScanLegacy(ByteSource& book, const BookLayout& layout, HeadingSink& sink) {
  const std::uint64_t size = book.Size();
  BlockReader reader(book, layout);
  DecodedBlock block;
  HeadingState state;
  std::vector<FoundHeading> found;
  EntryMaker entries(book, layout.codec);
  Heading heading;

  // Blocks are judged on their bytes, only the lines that may hold a heading decoded.
  const RawEncoding* raw = layout.decodeEverything ? nullptr : RawEncoding::For(layout.codec);
  std::optional<LegacyRawBlocks> rawBlocks;
  if (raw != nullptr) rawBlocks.emplace(book, *raw, layout.codec);

  std::uint64_t start = layout.textStart;
  for (std::uint64_t index = 0; start < size; ++index) {
    sink.BeforeBlock(index);
    if (raw != nullptr) {
      const unsigned char* bytes = nullptr;
      std::size_t want = 0;
      std::size_t request = 0;
      if (!reader.Fetch(start, &bytes, &want, &request)) return ScanStatus::kReadFailed;
      std::size_t kept = 0;
      switch (rawBlocks->Scan(bytes, want, start, state, entries.count(), sink, &kept)) {
        case LegacyRawBlocks::Result::kDone:
          start += kept;
          continue;
        case LegacyRawBlocks::Result::kStopped:
          return ScanStatus::kStopped;
        case LegacyRawBlocks::Result::kReadFailed:
          return ScanStatus::kReadFailed;
        case LegacyRawBlocks::Result::kDecodeWhole:
          break;
      }
    }
    if (!reader.Read(start, block)) return ScanStatus::kReadFailed;
    const std::uint64_t blockEnd = start + block.keptBytes;

    found.clear();
    const BlockTail tail = ScanBlockForHeadings(block.text(), blockEnd >= size, state, found);
    const std::size_t consumed = tail.consumed;
    const std::uint64_t next = blockEnd - block.map.Bytes(block.units, consumed, block.length);

    entries.BeginBlock(block, start, blockEnd);
    for (const FoundHeading& h : found) {
      if (!entries.Make(h, &heading)) return ScanStatus::kReadFailed;
      if (!sink.OnHeading(heading)) return ScanStatus::kStopped;
    }
    entries.EndBlock(consumed);

    // A block that does not advance ends the scan: a tail that is the whole rest of the input,
    // or a block that nothing of can be decoded.
    if (next <= start) break;
    start = next;
  }
  return ScanStatus::kDone;
}

// Feeds every line of the book (or of its first bytes) to a line sink.
ScanStatus ReadLines(BlockReader& reader, const BookLayout& layout, std::uint64_t until,
                     LineSink& lines, HeadingSink* pacing) {
  BookLines book(layout.codec);
  DecodedBlock block;
  std::uint64_t start = layout.textStart;
  for (std::uint64_t index = 0; start < until; ++index) {
    if (pacing != nullptr) pacing->BeforeBlock(index);
    if (!reader.Read(start, block)) return ScanStatus::kReadFailed;
    const std::uint64_t blockEnd = start + block.keptBytes;
    bool stopped = false;
    const std::size_t resume = book.Feed(block, start, blockEnd >= until, lines, &stopped);
    if (stopped) return ScanStatus::kStopped;
    // The next block begins with the line that goes on, and with a character the block's end cut.
    const std::uint64_t next = blockEnd - block.map.Bytes(block.units, resume, block.length);
    if (next <= start) break;
    start = next;
  }
  return ScanStatus::kDone;
}

extended::Line RulesLine(const BookLine& previous, const BookLine& line, const BookLine& next) {
  return {line.text, previous.text, next.text};
}

// The first pass: the lines of the book's first bytes (to the end of the block that reaches
// past them) tell its scheme.
class SchemeObserver final : public LineSink {
 public:
  explicit SchemeObserver(extended::Rules& rules) : rules_(rules) {}
  bool OnLine(const BookLines&, const BookLine& previous, const BookLine& line,
              const BookLine& next) override {
    rules_.Observe(RulesLine(previous, line, next));
    return true;
  }

 private:
  extended::Rules& rules_;
};

// The second pass: every line judged, the headings handed to the sink.
class HeadingFinder final : public LineSink {
 public:
  HeadingFinder(extended::Rules& rules, HeadingSink& sink)
      : rules_(rules), headings_(sink, rules) {}
  bool OnLine(const BookLines& book, const BookLine& previous, const BookLine& line,
              const BookLine& next) override {
    const std::optional<extended::Match> match = rules_.Next(RulesLine(previous, line, next));
    if (!match) return true;
    return headings_.Take(line.text, *match, book.ByteAt(line, match->begin), book.EndByte(line),
                          line.number);
  }
  bool Finish() { return headings_.Finish(); }

 private:
  extended::Rules& rules_;
  ExtendedHeadings headings_;
};

// The book with its first bytes held in memory: both passes read them, and the second then goes
// on reading the file forward from where the first stopped.
class HeadHeldSource final : public ByteSource {
 public:
  HeadHeldSource(ByteSource& book, std::uint64_t headEnd)
      : book_(book), head_(static_cast<std::size_t>(std::min(headEnd, book.Size()))) {}
  bool Load() { return book_.ReadAt(0, head_.data(), head_.size()); }
  std::uint64_t Size() const override { return book_.Size(); }
  bool ReadAt(std::uint64_t offset, unsigned char* out, std::size_t count) override {
    if (offset + count <= head_.size()) {
      if (count > 0) std::memcpy(out, head_.data() + offset, count);
      return true;
    }
    if (offset < head_.size()) {
      const auto first = static_cast<std::size_t>(head_.size() - offset);
      std::memcpy(out, head_.data() + offset, first);
      return book_.ReadAt(head_.size(), out + first, count - first);
    }
    return book_.ReadAt(offset, out, count);
  }

 private:
  ByteSource& book_;
  std::vector<unsigned char> head_;
};

// How the extended rules' passes may read the book's raw bytes, decoding only the lines that may
// matter; none when every byte is to be decoded.
const RawEncoding* RawPassesOf(ByteSource& book, const BookLayout& layout) {
  const RawEncoding* raw = layout.decodeEverything ? nullptr : RawEncoding::For(layout.codec);
  return raw != nullptr && EndsOnCharacter(book, layout, *raw) ? raw : nullptr;
}

// The first pass over the lines of the book's first bytes, to the end of the block that reaches
// until: they tell its scheme. When it reads the raw bytes, candidates (if given) gets the lines
// it took for candidates.
ScanStatus ObserveSample(ByteSource& book, BlockReader& reader, const BookLayout& layout,
                         const RawEncoding* raw, std::uint64_t until, extended::Rules& rules,
                         SampleCandidates* candidates) {
  if (raw != nullptr) {
    if (const std::optional<std::uint64_t> end = SampleEnd(book, layout, *raw, until)) {
      PrefixSource sample(book, *end);
      return ObserveLinesInBytes(sample, layout, *raw, rules, candidates);
    }
  }
  SchemeObserver observer(rules);
  return ReadLines(reader, layout, until, observer, nullptr);
}

// The decided rules over every line of the book, the headings handed to the sink; sample: the
// first pass's candidates.
ScanStatus FindHeadings(ByteSource& book, BlockReader& reader, const BookLayout& layout,
                        const RawEncoding* raw, const SampleCandidates& sample,
                        extended::Rules& rules, HeadingSink& sink) {
  // Lines the rules' gate turns away by their first bytes are not decoded at all.
  if (raw != nullptr && !rules.NeedsEveryLine()) {
    ExtendedHeadings headings(sink, rules);
    const ScanStatus judged = JudgeLinesInBytes(book, layout, *raw, rules, headings, sink, &sample);
    if (judged != ScanStatus::kDone) return judged;
    return headings.Finish() ? ScanStatus::kDone : ScanStatus::kStopped;
  }
  HeadingFinder finder(rules, sink);
  const ScanStatus read = ReadLines(reader, layout, book.Size(), finder, &sink);
  if (read != ScanStatus::kDone) return read;
  return finder.Finish() ? ScanStatus::kDone : ScanStatus::kStopped;
}

ScanStatus ScanExtended(ByteSource& file, const BookLayout& layout, HeadingSink& sink) {
  extended::Rules rules;
  // A book read from a file keeps its first bytes for the second pass; one in memory is read
  // where it lies.
  std::optional<HeadHeldSource> held;
  if (file.InPlace() == nullptr) {
    held.emplace(file, layout.textStart + layout.schemeSampleBytes + kBlockBytes);
    if (!held->Load()) return ScanStatus::kReadFailed;
  }
  ByteSource& book = held ? static_cast<ByteSource&>(*held) : file;
  BlockReader reader(book, layout);
  const RawEncoding* raw = RawPassesOf(book, layout);
  const std::uint64_t sampleEnd = layout.textStart + layout.schemeSampleBytes;
  SampleCandidates candidates;
  candidates.end = layout.textStart;  // none, unless the first pass reads the raw bytes
  {
    const std::uint64_t until = std::min(book.Size(), sampleEnd);
    if (ObserveSample(book, reader, layout, raw, until, rules, &candidates) ==
        ScanStatus::kReadFailed) {
      return ScanStatus::kReadFailed;
    }
    if (until < book.Size() && rules.WantsWholeBook()) {
      // A decision that needs the whole book observes all of it in one pass that keeps the
      // lines that may be headings; the headings then come from those lines.
      extended::Rules wholeBook;
      CandidateRecord record(wholeBook, layout.codec, kCandidateBudgetBytes);
      const ScanStatus read = ReadLines(reader, layout, book.Size(), record, &sink);
      if (read != ScanStatus::kDone) return read;
      rules = std::move(wholeBook);
      rules.Decide();
      if (record.complete()) {
        ExtendedHeadings headings(sink, rules);
        return record.Replay(rules, headings) && headings.Finish() ? ScanStatus::kDone
                                                                   : ScanStatus::kStopped;
      }
      return FindHeadings(book, reader, layout, raw, candidates, rules, sink);
    }
  }
  rules.Decide();
  return FindHeadings(book, reader, layout, raw, candidates, rules, sink);
}

}  // namespace

ScanStatus ObserveScheme(ByteSource& book, const BookLayout& layout, extended::Rules& rules) {
  BlockReader reader(book, layout);
  const std::uint64_t until = std::min(book.Size(), layout.textStart + layout.schemeSampleBytes);
  return ObserveSample(book, reader, layout, RawPassesOf(book, layout), until, rules, nullptr);
}

ScanStatus ScanBook(ByteSource& book, const BookLayout& layout, HeadingSink& sink) {
  return layout.rules == HeadingRules::kExtended ? ScanExtended(book, layout, sink)
                                                 : ScanLegacy(book, layout, sink);
}

}  // namespace fenmark

#include "core/scan/legacy_raw_block.h"

#include <cstring>

#include "core/bytes/raw_text.h"
#include "core/codecs/codepages.h"
#include "core/parse/heading_parser.h"
#include "core/text/unicode.h"

namespace fenmark {
namespace {

// The legacy scanner holds back a 第 with up to eight numerals at a block's very end, and a
// heading on the block's last line within its last 64 units, with two units of lead-in.
constexpr std::size_t kHeldBackUnits = 10;
constexpr std::size_t kHeldBackLineUnits = 64 + 2;

// The first byte after the last LF in bytes[0, at), 0 when there is none: a character's first
// byte in every multibyte code page, after which a 第 has its lead-in as it has in the block.
std::size_t LineStartBefore(const unsigned char* bytes, std::size_t at) {
  std::size_t start = at;
  while (start > 0 && bytes[start - 1] != '\n') --start;
  return start;
}

}  // namespace

bool LegacyRawBlocks::DecodeLineOf(const unsigned char* bytes, std::size_t kept, std::size_t at,
                                   std::size_t* from, std::size_t* unit) {
  // After an LF, a space or a colon the 第 begins a character in every code page here (those
  // bytes are never part of another), so its text is decoded from it; after any other lead-in
  // from its line's start, the one place before it where that is known.
  const bool afterAscii =
      at == 0 || bytes[at - 1] == '\n' || bytes[at - 1] == ' ' || bytes[at - 1] == ':';
  *from = afterAscii ? at : LineStartBefore(bytes, at);
  // The 第's unit: the units its line decodes to before it.
  const int before = at == *from
                         ? 0
                         : codepages::DecodeMultiByte(codec_.codePage,
                                                      reinterpret_cast<const char*>(bytes + *from),
                                                      static_cast<int>(at - *from), nullptr, 0);
  if (at > *from && before <= 0) return false;
  *unit = static_cast<std::size_t>(before);
  std::size_t end = at;
  for (;;) {
    const std::size_t lineEnd = end + FindRawLineEnd(encoding_, bytes + end, kept - end);
    end = lineEnd < kept ? lineEnd + encoding_.LineEndBytes(bytes, kept, lineEnd) : kept;
    DecodeBlock(bytes + *from, end - *from, end - *from, codec_, line_);
    if (line_.keptBytes != end - *from || *unit >= line_.length ||
        line_.units[*unit] != kHeadingMarker) {
      return false;
    }
    // The numerals after a 第 may run on over line ends: the heading is judged from the text
    // past them.
    std::size_t stop = *unit + 1;
    while (stop < line_.length &&
           (IsNumeralChar(line_.units[stop]) || IsRunSpacing(line_.units[stop]))) {
      ++stop;
    }
    if (stop < line_.length || end == kept) return true;
  }
}

ByteNeedles LegacyRawBlocks::StopsOf(const RawEncoding& encoding) {
  ByteNeedles stops = encoding.markers();
  const ByteNeedles& separators = encoding.paragraphSeparators();
  for (std::size_t n = 0; n < separators.count; ++n) {
    // RawEncoding is only ready when these fit.
    stops.Add(separators.needles[n].bytes, separators.needles[n].size);
  }
  return stops;
}

bool LegacyRawBlocks::MayHoldBack(const unsigned char* bytes, std::size_t kept) const {
  const ByteNeedles& markers = encoding_.markers();
  const std::size_t nearEnd = kHeldBackUnits * encoding_.maxUnitBytes();
  const std::size_t lineNearEnd = kHeldBackLineUnits * encoding_.maxUnitBytes();
  const std::size_t from = kept > lineNearEnd ? kept - lineNearEnd : 0;
  for (std::size_t m = from + FindNeedle(bytes + from, kept - from, markers); m < kept;
       m += 1 + FindNeedle(bytes + m + 1, kept - m - 1, markers)) {
    if (kept - m <= nearEnd || encoding_.MayFollowLeadIn(bytes, m)) return true;
  }
  return false;
}

bool LegacyRawBlocks::HandsBack(const unsigned char* bytes, std::size_t kept, bool reachesEnd) {
  if (!MayHoldBack(bytes, kept)) return false;
  // From a line's start, so that the decoder reads the characters as the block's decoding does,
  // and with enough units that the tail is judged on the same ones.
  const std::size_t lineNearEnd = kHeldBackLineUnits * encoding_.maxUnitBytes();
  const std::size_t from = LineStartBefore(bytes, kept > lineNearEnd ? kept - lineNearEnd : 0);
  DecodeBlock(bytes + from, kept - from, kept - from, codec_, line_);
  if (line_.keptBytes != kept - from || (from > 0 && line_.length < kHeldBackLineUnits)) {
    return true;
  }
  const BlockTail tail = FindTail(line_.text(), reachesEnd);
  return tail.searchEnd != line_.length || tail.consumed != line_.length;
}

LegacyRawBlocks::Result LegacyRawBlocks::Scan(const unsigned char* bytes, std::size_t want,
                                              std::uint64_t start, HeadingState& state,
                                              RawLineCount& count, HeadingSink& sink,
                                              std::size_t* kept) {
  *kept = encoding_.KeptBytes(bytes, want);
  const std::uint64_t blockEnd = start + *kept;
  if (*kept == 0 || HandsBack(bytes, *kept, blockEnd >= bookSize_)) return Result::kDecodeWhole;
  found_.clear();
  std::size_t searchFrom = 0;
  Heading heading;
  const ByteNeedles& separators = encoding_.paragraphSeparators();
  for (std::size_t at = FindTallying(bytes, *kept, stops_, count); at < *kept;
       at += FindTallying(bytes + at, *kept - at, stops_, count)) {
    // The pass stops at each 第 and paragraph separator, neither of which holds a CR.
    count.afterCr = false;
    if (const std::size_t separator = separators.MatchAt(bytes, *kept, at)) {
      ++count.lines;
      at += separator;
      continue;
    }
    const std::size_t marker = at++;
    // Only a 第 after a lead-in may begin a heading; one within the last heading read is part
    // of it.
    if (marker < searchFrom || !encoding_.MayFollowLeadIn(bytes, marker)) continue;
    std::size_t from = 0;
    std::size_t unit = 0;
    // A 第 that is no character of the text (GBK and Big5 bytes read out of step) begins none.
    if (!DecodeLineOf(bytes, *kept, marker, &from, &unit)) continue;
    const std::u16string_view text = line_.text();
    LineEndHint hint;
    const std::size_t stored = found_.size();
    const std::size_t next = TakeHeadingAt(text, unit, state, found_, 0, hint);
    searchFrom = from + static_cast<std::size_t>(line_.map.Bytes(line_.units, 0, next));
    if (found_.size() == stored) continue;

    const FoundHeading& h = found_.back();
    heading.text = h.text;
    heading.volume = h.volume;
    heading.part = h.part;
    heading.title = h.title;
    heading.level = h.level;
    heading.offset = start + marker;
    heading.line = count.lines + 1;
    heading.blockEnd = blockEnd;
    std::size_t end = unit;
    while (end < line_.length && !IsLineEndUnit(line_.units[end])) ++end;
    if (end < line_.length) {
      heading.length = line_.map.Bytes(line_.units, unit, end);
    } else {
      std::uint64_t lineEnd = 0;
      if (!finder_.Find(blockEnd, &lineEnd)) return Result::kReadFailed;
      heading.length = lineEnd - heading.offset;
    }
    if (!sink.OnHeading(heading)) return Result::kStopped;
  }
  return Result::kDone;
}

}  // namespace fenmark

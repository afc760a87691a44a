#include "core/scan/block_scanner.h"

#include <algorithm>

#include "core/parse/heading_parser.h"
#include "core/text/unicode.h"

namespace fenmark {
namespace {

// 第 and at most eight numerals.
constexpr std::size_t kTailWindow = 9;

// Length of a "第" plus numerals that the block's end cuts off, 0 when there is none.
std::size_t CutHeadingLength(std::u16string_view text) {
  const std::size_t length = text.size();
  if (length < kTailWindow) return 0;
  for (std::size_t back = 1; back < kTailWindow; ++back) {
    const char16_t ch = text[length - back];
    if (ch == kHeadingMarker) return back;
    if (!IsNumeralChar(ch)) return 0;
  }
  return text[length - kTailWindow] == kHeadingMarker ? kTailWindow : 0;
}

// Where to look for a heading line that the block's end cuts: its last units.
constexpr std::size_t kCutLineWindow = 64;
// Handed back with a cut heading line, for its lead-in (正文 is two characters).
constexpr std::size_t kLeadInRoom = 2;

// The first 第 on the block's last line, within its last units, that may begin a heading whose
// numerals or title the block's end cuts; npos when there is none.
std::size_t CutHeadingLine(std::u16string_view text) {
  const std::size_t length = text.size();
  std::size_t from = length > kCutLineWindow ? length - kCutLineWindow : 0;
  for (std::size_t i = length; i > from; --i) {
    if (IsLineEndUnit(text[i - 1])) {
      from = i;
      break;
    }
  }
  for (std::size_t at = from; at < length; ++at) {
    if (text[at] != kHeadingMarker || !LeadInAccepted(text, at)) continue;
    std::size_t i = at + 1;
    while (i < length && (IsNumeralChar(text[i]) || IsRunSpacing(text[i]))) ++i;
    if (i == length || IsUnitChar(text[i])) return at;
  }
  return std::u16string_view::npos;
}

void Store(const ParsedHeading& parsed, std::size_t position, const HeadingState& state,
           std::u16string title, std::vector<FoundHeading>& found) {
  FoundHeading& heading = found.emplace_back();
  heading.position = position;
  heading.level = parsed.level;
  heading.title = std::move(title);
  switch (parsed.level) {
    case HeadingLevel::kVolume:
      heading.text = state.volumeTitle;
      break;
    case HeadingLevel::kPart:
      heading.text = state.partTitle;
      heading.volume = state.volumeTitle;
      break;
    case HeadingLevel::kChapter:
    case HeadingLevel::kSection:  // never from the legacy rules
      heading.text = state.chapterTitle;
      heading.volume = state.volumeTitle;
      heading.part = state.partTitle;
      break;
  }
}

}  // namespace

BlockTail FindTail(std::u16string_view text, bool reachesEnd) {
  const std::size_t length = text.size();
  BlockTail tail{length, length};
  if (const std::size_t cut = CutHeadingLength(text); cut > 0) {
    // The cut heading and as many characters before it go back to the next block, which then
    // sees what stands before the marker; the first of them is searched there only.
    const std::size_t back = std::min(2 * cut, length);
    tail = {length - back, length - back};
  }
  if (!reachesEnd) {
    // A heading line that runs into the end goes back whole, with room for its lead-in, also
    // when its title ends in 第 and numerals of its own.
    const std::size_t at = CutHeadingLine(text);
    if (at != std::u16string_view::npos && at < tail.searchEnd) {
      tail = {at, at > kLeadInRoom ? at - kLeadInRoom : 0};
    }
  }
  return tail;
}

std::size_t TakeHeadingAt(std::u16string_view text, std::size_t pos, HeadingState& state,
                          std::vector<FoundHeading>& found, std::size_t firstOfBlock,
                          LineEndHint& hint) {
  ParsedHeading parsed;
  if (!ParseChapterHeading(text, pos, state, &parsed, &hint)) return pos + 1;
  // From the second stored heading of a block on, a title that repeats the one stored just
  // before is dropped; titles are compared, and stored, without their outer white space.
  std::u16string_view title = parsed.title;
  if (found.size() > firstOfBlock) {
    title = TrimView(title);
    if (TrimView(found.back().title) == title) return pos + 1;
  }
  Store(parsed, pos, state, std::u16string(title), found);
  return pos + parsed.length;
}

BlockTail ScanBlockForHeadings(std::u16string_view text, bool reachesEnd, HeadingState& state,
                               std::vector<FoundHeading>& found) {
  const BlockTail tail = FindTail(text, reachesEnd);
  const std::u16string_view searched = text.substr(0, tail.searchEnd);

  const std::size_t firstOfBlock = found.size();
  LineEndHint hint;
  auto findMarker = [&searched](std::size_t from) {
    return from + FindCodeUnit(searched.data() + from, searched.size() - from, kHeadingMarker);
  };
  std::size_t pos = findMarker(0);
  while (pos < searched.size()) {
    const std::size_t next = TakeHeadingAt(text, pos, state, found, firstOfBlock, hint);
    pos = next < searched.size() ? findMarker(next) : searched.size();
  }
  return tail;
}

}  // namespace fenmark

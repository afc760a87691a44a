// Finds every heading of one decoded block.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/parse/heading_parser.h"
#include "core/parse/heading_state.h"

namespace fenmark {

// A stored heading: where its marker stands in the block, and what it says.
struct FoundHeading {
  std::size_t position = 0;
  HeadingLevel level = HeadingLevel::kChapter;
  std::u16string title;   // the composed title as stored (the list's title, spaces included)
  std::u16string text;    // the heading's own text
  std::u16string volume;  // the volume it belongs to ("" for a volume)
  std::u16string part;    // the part it belongs to ("" for a volume or a part)
};

// What of a block the next one reads again: a heading cut by the block's end.
struct BlockTail {
  std::size_t searchEnd = 0;  // markers are searched before this unit only
  std::size_t consumed = 0;   // units not handed back: the next block begins with the rest
};

// Appends each stored heading of text in order. A heading that the block's end cuts is held
// back for the next block, with the characters before it that its lead-in needs: 第 and up to
// eight numerals at the very end (with as many characters before), or, when the block does not
// reach the end of the input, a heading on its last line whose numerals or title run into the
// end. Each heading's text is read from the whole block.
// Judges the 第 at text[pos] as ScanBlockForHeadings does, storing a heading it begins (a title
// that repeats the last one stored from firstOfBlock on is dropped); returns where the search
// for the next 第 goes on. hint belongs to text.
std::size_t TakeHeadingAt(std::u16string_view text, std::size_t pos, HeadingState& state,
                          std::vector<FoundHeading>& found, std::size_t firstOfBlock,
                          LineEndHint& hint);

// What of the block text the next block reads again, as ScanBlockForHeadings finds it: the whole
// text is consumed when nothing is handed back. Only the last 66 units and the block's last
// line within them count.
BlockTail FindTail(std::u16string_view text, bool reachesEnd);

BlockTail ScanBlockForHeadings(std::u16string_view text, bool reachesEnd, HeadingState& state,
                               std::vector<FoundHeading>& found);

}  // namespace fenmark

/*
 * Take cuts a match's text out of its line and either emits it at once or queues it in held_,
 * which hands it to Emit later; Finish drains the queue. Emit fills in the parents from the titles
 * remembered so far, so it must run in book order.
 */
#include "core/scan/extended_headings.h"

#include <algorithm>

namespace fenmark {

bool ExtendedHeadings::Take(std::u16string_view lineText, const extended::Match& match,
                            std::uint64_t offset, std::uint64_t lineEnd, std::uint64_t lineNumber) {
  text_.assign(lineText, match.begin, match.end - match.begin);
  std::replace(text_.begin(), text_.end(), u'\t', u' ');
  // A settled match still queues while others wait: emitted now, it would overtake them and get
  // the wrong parents.
  if (match.pending == 0 && held_.empty())
    return Emit(text_, match.level, offset, lineEnd, lineNumber);
  // Found owns a copy of the text, as the next Take overwrites text_.
  return held_.Take(rules_, match.pending, Found{text_, match.level, offset, lineEnd, lineNumber},
                    [this](const Found& f) { return Emit(f); });
}

bool ExtendedHeadings::Finish() {
  return held_.Finish(rules_, [this](const Found& f) { return Emit(f); });
}

bool ExtendedHeadings::Emit(std::u16string_view text, extended::Level level, std::uint64_t offset,
                            std::uint64_t lineEnd, std::uint64_t line) {
  Heading heading;
  heading.text = text;
  switch (level) {
    case extended::Level::kVolume:
      heading.level = HeadingLevel::kVolume;
      volume_.assign(text);
      // Lower levels are forgotten, so a chapter right after a new volume gets an empty part.
      part_.clear();
      chapter_.clear();
      break;
    case extended::Level::kPart:
      heading.level = HeadingLevel::kPart;
      heading.volume = volume_;
      part_.assign(text);
      chapter_.clear();
      break;
    case extended::Level::kChapter:
      heading.level = HeadingLevel::kChapter;
      heading.volume = volume_;
      heading.part = part_;
      chapter_.assign(text);
      break;
    case extended::Level::kSection:
      heading.level = HeadingLevel::kSection;
      heading.volume = volume_;
      heading.part = part_;
      heading.chapter = chapter_;
      break;
  }
  heading.title = heading.text;
  heading.offset = offset;
  // Bytes without the line end: offset 100 and lineEnd 130 give 30.
  heading.length = lineEnd - offset;
  heading.line = line;
  heading.blockEnd = lineEnd;
  return sink_.OnHeading(heading);
}

}  // namespace fenmark

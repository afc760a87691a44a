#include "core/scan/extended_headings.h"

#include <algorithm>
#include <utility>

namespace fenmark {

bool ExtendedHeadings::Take(std::u16string_view lineText, const extended::Match& match,
                            std::uint64_t offset, std::uint64_t lineEnd, std::uint64_t lineNumber) {
  Found found;
  found.text.assign(lineText, match.begin, match.end - match.begin);
  std::replace(found.text.begin(), found.text.end(), u'\t', u' ');
  found.level = match.level;
  found.offset = offset;
  found.lineEnd = lineEnd;
  found.line = lineNumber;
  return held_.Take(rules_, match.pending, std::move(found),
                    [this](const Found& f) { return Emit(f); });
}

bool ExtendedHeadings::Finish() {
  return held_.Finish(rules_, [this](const Found& f) { return Emit(f); });
}

bool ExtendedHeadings::Emit(const Found& found) {
  Heading heading;
  heading.text = found.text;
  switch (found.level) {
    case extended::Level::kVolume:
      heading.level = HeadingLevel::kVolume;
      volume_ = found.text;
      part_.clear();
      chapter_.clear();
      break;
    case extended::Level::kPart:
      heading.level = HeadingLevel::kPart;
      heading.volume = volume_;
      part_ = found.text;
      chapter_.clear();
      break;
    case extended::Level::kChapter:
      heading.level = HeadingLevel::kChapter;
      heading.volume = volume_;
      heading.part = part_;
      chapter_ = found.text;
      break;
    case extended::Level::kSection:
      heading.level = HeadingLevel::kSection;
      heading.volume = volume_;
      heading.part = part_;
      heading.chapter = chapter_;
      break;
  }
  heading.title = heading.text;
  heading.offset = found.offset;
  heading.length = found.lineEnd - found.offset;
  heading.line = found.line;
  heading.blockEnd = found.lineEnd;
  return sink_.OnHeading(heading);
}

}  // namespace fenmark

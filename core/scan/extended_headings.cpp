#include "core/scan/extended_headings.h"

#include <algorithm>

namespace fenmark {

bool ExtendedHeadings::Take(std::u16string_view lineText, const extended::Match& match,
                            std::uint64_t offset, std::uint64_t lineEnd, std::uint64_t lineNumber) {
  text_.assign(lineText, match.begin, match.end - match.begin);
  std::replace(text_.begin(), text_.end(), u'\t', u' ');
  Heading heading;
  heading.text = text_;
  switch (match.level) {
    case extended::Level::kVolume:
      heading.level = HeadingLevel::kVolume;
      volume_ = text_;
      part_.clear();
      chapter_.clear();
      break;
    case extended::Level::kPart:
      heading.level = HeadingLevel::kPart;
      heading.volume = volume_;
      part_ = text_;
      chapter_.clear();
      break;
    case extended::Level::kChapter:
      heading.level = HeadingLevel::kChapter;
      heading.volume = volume_;
      heading.part = part_;
      chapter_ = text_;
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
  heading.length = lineEnd - offset;
  heading.line = lineNumber;
  heading.blockEnd = lineEnd;
  return sink_.OnHeading(heading);
}

}  // namespace fenmark

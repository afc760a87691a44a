#include "core/scan/candidate_record.h"

#include <optional>

namespace fenmark {

bool CandidateRecord::OnLine(const BookLines& book, const BookLine& previous, const BookLine& line,
                             const BookLine& next) {
  const extended::Line rulesLine{line.text, previous.text, next.text};
  rules_.Observe(rulesLine);
  if (overflowed_ || !extended::Rules::MayTakeUnderAnyScheme(rulesLine)) return true;
  units_ += line.text.size() + previous.text.size() + next.text.size();
  if (units_ > budget_) {
    overflowed_ = true;
    kept_.clear();
    kept_.shrink_to_fit();
    return true;
  }
  kept_.push_back(
      {book.Keep(line), line.number, std::u16string(previous.text), std::u16string(next.text)});
  return true;
}

bool CandidateRecord::Replay(extended::Rules& rules, ExtendedHeadings& headings) const {
  std::uint64_t judged = 0;  // lines judged or skipped, so the next line is judged + 1
  for (const Kept& kept : kept_) {
    rules.Skip(static_cast<std::size_t>(kept.number - 1 - judged));
    judged = kept.number;
    const std::u16string_view text = kept.line.text;
    const std::optional<extended::Match> match = rules.Next({text, kept.previous, kept.next});
    if (!match) continue;
    if (!headings.Take(text, *match, kept.line.ByteAt(match->begin), kept.line.end, kept.number))
      return false;
  }
  return true;
}

}  // namespace fenmark

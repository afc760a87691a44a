#include "core/scan/candidate_record.h"

#include <optional>

namespace fenmark {

CandidateRecord::CandidateRecord(extended::Rules& rules, const BlockCodec& codec,
                                 std::size_t budgetBytes)
    : rules_(rules), budget_(budgetBytes) {
  map_.Reset(codec);
}

CandidateRecord::Span CandidateRecord::Neighbour(std::u16string_view text) {
  const Span span{static_cast<std::uint32_t>(neighbours_.size()),
                  static_cast<std::uint32_t>(text.size())};
  neighbours_.append(text);
  return span;
}

std::size_t CandidateRecord::BytesUsed() const {
  return sizeof(char16_t) * (lines_.size() + neighbours_.size()) + sizeof(Kept) * kept_.size() +
         sizeof(map_.irregular()[0]) * map_.irregular().size();
}

bool CandidateRecord::OnLine(const BookLines& book, const BookLine& previous, const BookLine& line,
                             const BookLine& next) {
  const bool candidate = rules_.Observe({line.text, previous.text, next.text});
  if (overflowed_ || !candidate) return true;
  const std::size_t more =
      sizeof(char16_t) * (line.text.size() + previous.text.size() + next.text.size()) +
      sizeof(Kept);
  if (BytesUsed() + more > budget_) {
    overflowed_ = true;
    kept_ = {};
    lines_ = {};
    neighbours_ = {};
    map_.irregular() = {};
    return true;
  }
  Kept kept;
  kept.number = line.number;
  kept.start = book.ByteAt(line, 0);
  kept.end = book.EndByte(line);
  kept.text = {static_cast<std::uint32_t>(lines_.size()),
               static_cast<std::uint32_t>(line.text.size())};
  book.Keep(line, lines_, map_);
  kept.previous = Neighbour(previous.text);
  kept.next = Neighbour(next.text);
  kept_.push_back(kept);
  return true;
}

bool CandidateRecord::Replay(extended::Rules& rules, ExtendedHeadings& headings) const {
  const std::u16string_view lines = lines_;
  const std::u16string_view neighbours = neighbours_;
  std::uint64_t judged = 0;  // lines judged or skipped: the next is line judged + 1
  for (const Kept& kept : kept_) {
    rules.Skip(static_cast<std::size_t>(kept.number - 1 - judged));
    judged = kept.number;
    const std::u16string_view text = lines.substr(kept.text.at, kept.text.size);
    const std::optional<extended::Match> match =
        rules.Next({text, neighbours.substr(kept.previous.at, kept.previous.size),
                    neighbours.substr(kept.next.at, kept.next.size)});
    if (!match) continue;
    const std::uint64_t offset =
        kept.start + map_.Bytes(lines_.data(), kept.text.at, kept.text.at + match->begin);
    if (!headings.Take(text, *match, offset, kept.end, kept.number)) return false;
  }
  return true;
}

}  // namespace fenmark

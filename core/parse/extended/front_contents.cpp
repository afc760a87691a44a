#include "core/parse/extended/front_contents.h"

#include "core/parse/extended/lexicon.h"
#include "core/parse/extended/line_shape.h"
#include "core/parse/extended/numerals.h"
#include "core/parse/extended/scheme.h"

namespace fenmark::extended {
namespace {

// Fewest entries that make a list: a volume, a part and a chapter heading may stand one after
// the other before the text, a list of five chapters does not.
constexpr std::size_t kMinEntries = 5;
// Runs of headings looked at before the list must have come: a preface and a foreword, each a
// heading with its text, may stand before the contents.
constexpr std::size_t kMaxFrontRuns = 3;

// A list entry without the page number a printed book's list sets after a leader
// (第一章 离别……………7); the text itself when it ends otherwise.
std::u16string_view WithoutPageNumber(std::u16string_view entry) {
  std::size_t end = entry.size();
  while (end > 0 && IsArabicDigit(entry[end - 1])) --end;
  if (end == entry.size() || end == 0 || !lexicon::Contains(lexicon::kLeaders, entry[end - 1]))
    return entry;
  while (end > 0 && lexicon::Contains(lexicon::kLeaders, entry[end - 1])) --end;
  return entry.substr(0, end);
}

// The same heading, white space and a list's page number aside (a list may space its entries
// otherwise).
bool SameHeading(std::u16string_view a, std::u16string_view b) {
  a = WithoutPageNumber(a);
  b = WithoutPageNumber(b);
  std::size_t i = 0;
  std::size_t j = 0;
  while (true) {
    while (i < a.size() && IsIndentSpace(a[i])) ++i;
    while (j < b.size() && IsIndentSpace(b[j])) ++j;
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (a[i++] != b[j++]) return false;
  }
}

}  // namespace

void FrontContents::Confirm(std::size_t end) {
  start_ = runStart_;
  end_ = end;
  confirmed_ = true;
  phase_ = Phase::kDone;
}

void FrontContents::Add(std::size_t line, std::u16string_view heading) {
  switch (phase_) {
    case Phase::kDone:
      return;
    case Phase::kListSeen:
      // The list's first entry again, where the text begins.
      if (SameHeading(heading, first_)) {
        confirmed_ = true;
        phase_ = Phase::kDone;
      }
      return;
    case Phase::kRuns:
      break;
  }
  const bool close = runLength_ > 0 && line - last_ <= kMaxListGap;
  if (close) {
    // The first entry again right after the list: the text begins with it.
    if (runLength_ >= kMinEntries && SameHeading(heading, first_)) return Confirm(last_);
    ++runLength_;
    last_ = line;
    return;
  }
  if (runLength_ > 0) {
    // Text stood between the run and this line.
    if (runLength_ >= kMinEntries) {
      start_ = runStart_;
      end_ = last_;
      phase_ = Phase::kListSeen;
      if (SameHeading(heading, first_)) Confirm(end_);
      return;
    }
    if (++runs_ == kMaxFrontRuns) {
      phase_ = Phase::kDone;
      return;
    }
  }
  runStart_ = line;
  runLength_ = 1;
  last_ = line;
  first_.assign(heading);
}

}  // namespace fenmark::extended

// The extended heading rules over one book: a first pass over the book's first 512 KB (or over
// all of it, when the decision needs it) decides its scheme, a second pass over every line (or
// over the lines the first pass kept) finds the headings.
//
// One Rules object per book; it reads nothing but the lines it is given and keeps no text of the
// book but a few headings (the last volume and part, the front contents list's first entry, at
// most 16 title-numeral stems) and counters: memory stays small and bounded whatever the book.
// Both passes start at the book's first line and give every line in order, each with its raw
// neighbours (blank ones included): line numbers, counted by the calls (and, in pass 2, by the
// lines a caller Skips), tie the passes together. Which lines the rules look at is stated once,
// in line_gate.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/parse/extended/candidate.h"
#include "core/parse/extended/front_contents.h"
#include "core/parse/extended/heading_types.h"
#include "core/parse/extended/line_gate.h"
#include "core/parse/extended/scheme.h"
#include "core/parse/extended/standalone.h"

namespace fenmark::extended {

class Rules {
 public:
  explicit Rules(Options options = {}) : options_(options), tally_(options.spacing) {}

  // Pass 1: every line that starts in the first kSchemeSampleBytes of the book, in order; then,
  // when WantsWholeBook, every further line of the book. Returns whether Next may take the line
  // under any scheme Decide can choose (the gate at its widest, or a bare title): any other line
  // is no heading whatever the scheme, and changes nothing in pass 2 but the count of lines.
  bool Observe(const Line& line) {
    const bool widest = MayHoldHeading(line.text, true);
    const bool gate = options_.numbered ? widest : MayHoldHeading(line.text, false);
    const bool heading = gate && Tally(line);
    bool title = false;
    if (options_.standalone) {
      // Set off on one side is enough for pass 2 in a book of bare titles; the spread counts
      // only those set off on both.
      title = !StandaloneTitle(line, true).empty();
      standalone_.Add(title && IsBlankLine(line.previous) && IsBlankLine(line.next), heading);
    }
    ++observed_;
    return widest || title;
  }
  // After the sample: true when the decision needs every line of the book observed, that is when
  // the sample shows no scheme but standalone title lines, whose spread over the book decides.
  bool WantsWholeBook() const;
  void Decide();
  // Pass 2: every line of the book, in order. Unless NeedsEveryLine, a line that the gate turns
  // away (MayStartHeading and ShortLineMayHoldHeading, on its first and last characters and its
  // length) is no heading and changes nothing but the count of lines, so a caller may leave it
  // out and Skip it instead; whatever the scheme, so may a line Observe did not return true for
  // (what a caller that kept lines before the scheme was decided relies on).
  bool NeedsEveryLine() const { return scheme_.standalone; }
  void Skip(std::size_t lines) { judged_ += lines; }
  // The gate's titleNumerals for pass 2.
  bool TitleNumerals() const { return !scheme_.stems.empty(); }
  std::optional<Match> Next(const Line& line) {
    rejected_ = Guard::kNone;
    if (contents_.Holds(judged_++)) {
      rejected_ = Guard::kFrontContents;
      return std::nullopt;
    }
    if (!MayHoldHeading(line.text, TitleNumerals())) {
      if (!scheme_.standalone) return std::nullopt;
      return JudgeStandalone(line);
    }
    std::optional<Match> found = Judge(line);
    // A bare title may begin with a heading's first character (万劫之地, 终结).
    if (!found && scheme_.standalone && rejected_ == Guard::kNone) return JudgeStandalone(line);
    return found;
  }

  const Scheme& scheme() const { return scheme_; }
  // The guard that turned away the last line Next gave no heading for (kNone: it had no
  // heading's shape, or its shape is not the book's scheme).
  Guard rejected() const { return rejected_; }

 private:
  // Whether the line has a shape that stands in every book (a 第 heading, a prologue word).
  bool Tally(const Line& line);
  std::optional<Match> Judge(const Line& line);
  std::optional<Match> JudgeStandalone(const Line& line) const;

  Options options_;
  SchemeTally tally_;
  StandaloneSpread standalone_;
  FrontContents contents_;
  Scheme scheme_;
  // A volume or part heading that repeats the one just before it, with no chapter between, marks
  // the same place twice.
  std::u16string volume_;
  std::u16string part_;
  // The number of the last numbered heading of the scheme: a line of another numbered shape that
  // goes on from it is a heading too (27 伊文斯 after 26．).
  std::int64_t lastNumber_ = -1;
  bool lastArabic_ = false;
  std::size_t observed_ = 0;  // lines observed
  std::size_t judged_ = 0;    // lines given to Next or skipped
  // The line of the last numbered line of any shape in pass 2, heading or not: a line that
  // follows it within kMaxListGap lines is an item of the same list and does not go on.
  std::size_t lastNumbered_ = 0;
  bool seenNumbered_ = false;
  Guard rejected_ = Guard::kNone;
};

}  // namespace fenmark::extended

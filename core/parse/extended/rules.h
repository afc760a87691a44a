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
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/parse/extended/candidate.h"
#include "core/parse/extended/front_contents.h"
#include "core/parse/extended/heading_types.h"
#include "core/parse/extended/line_gate.h"
#include "core/parse/extended/line_shape.h"
#include "core/parse/extended/scheme.h"
#include "core/parse/extended/standalone.h"

namespace fenmark::extended {

class Rules {
 public:
  explicit Rules(Options options = {})
      : options_(options), tally_(options.spacing, options.sections) {}

  // Pass 1: every line that starts in the first kSchemeSampleBytes of the book, in order; then,
  // when WantsWholeBook, every further line of the book. Returns whether Next may take the line
  // under any scheme Decide can choose (the gate at its widest, or a bare title): any other line
  // is no heading whatever the scheme, and changes nothing in pass 2 but the count of lines.
  bool Observe(const Line& line) {
    const bool widest = MayHoldHeading(line.text, true);
    const bool blankLine = IsBlankLine(line.text);
    const bool shape = options_.standalone && !blankLine && !StandaloneShape(line.text).empty();
    const bool indented = IsIndented(line.text);
    if (!widest && !shape) {
      // No gate lets it through: the gate is at its widest when options_.numbered, narrower
      // otherwise.
      ObservePlain(blankLine, !blankLine && !indented, !blankLine && indented);
      return false;
    }
    const bool gate = options_.numbered ? widest : MayHoldHeading(line.text, false);
    const bool heading = gate && Tally(line);
    if ((!gate || !candidate_) && !blankLine) tally_.AddBody(!indented, indented);
    bool title = false;
    if (options_.standalone) {
      // Set off on one side is enough for pass 2 in a book of bare titles; the spread counts
      // only those set apart on both. A book without blank lines has its titles among prose.
      title = shape && IsSetOff(line, SetOff::kOneSide);
      const bool apart = title && IsSetOff(line, SetOff::kApart);
      const bool amongProse = shape && IsSetOff(line, SetOff::kAmongProse);
      standalone_.Add(apart, heading, blankLine);
      amongProse_.Add(amongProse, heading, blankLine);
      for (const bool setting : {false, true}) {
        standaloneSetAs_[setting].Add(apart && indented == setting, heading, blankLine);
        amongProseSetAs_[setting].Add(amongProse && indented == setting, heading, blankLine);
      }
      title = title || amongProse;
      if (blankLine) ++blankLines_;
    }
    ++observed_;
    return widest || title;
  }
  // Lines in a row that Observe would find neither the widest gate's candidate nor a bare
  // title's shape in, by their kind: what Observe does with them, for a caller that tells them
  // from their bytes.
  void ObservePlain(std::size_t blank, std::size_t flush, std::size_t indented) {
    tally_.AddBody(flush, indented);
    if (options_.standalone) {
      for (StandaloneSpread* spread :
           {&standalone_, &amongProse_, &standaloneSetAs_[0], &standaloneSetAs_[1],
            &amongProseSetAs_[0], &amongProseSetAs_[1]})
        spread->AddOthers(flush + indented);
      blankLines_ += blank;
    }
    observed_ += blank + flush + indented;
  }
  // What the first pass has counted and tallied so far, as figures in a fixed order: two ways of
  // observing the same lines (a decoding pass, one on the raw bytes) must give the same.
  std::vector<std::size_t> ObservedFigures() const;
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
  // The gate's titleNumerals for pass 2: the scheme has stems, or one may still begin past the
  // sample.
  bool TitleNumerals() const { return !scheme_.stems.empty() || late_; }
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
    if (found) ++matches_;
    return found;
  }

  // A scheme that begins past the sample shows itself as it does in the sample, by steps in
  // sequence; until it has made them, its lines come as pending matches, and the headings after
  // them wait behind them (HeldHeadings), so that all come in book order. One run is pending at
  // a time.
  enum class Verdict { kHeld, kTaken, kDropped };
  Verdict VerdictOf(std::uint32_t pending) const {
    if (pending == 0) return Verdict::kTaken;
    if (pending == pendingId_ && pendingRun_ != SchemeTally::kNoRun) return Verdict::kHeld;
    return pending == resolvedId_ && resolvedTaken_ ? Verdict::kTaken : Verdict::kDropped;
  }
  // The book has ended: a run still pending never made its steps.
  void EndBook() { Resolve(false); }

  const Scheme& scheme() const { return scheme_; }
  const Options& options() const { return options_; }
  // The guard that turned away the last line Next gave no heading for (kNone: it had no
  // heading's shape, or its shape is not the book's scheme).
  Guard rejected() const { return rejected_; }

 private:
  // Whether the line has a shape that stands in every book (a 第 heading, a prologue word).
  bool Tally(const Line& line);
  std::optional<Match> Judge(const Line& line);
  std::optional<Match> JudgeStandalone(const Line& line) const;
  // A numbered or title-numeral candidate past the sample, outside the scheme, tallied: whether
  // its shape now is the book's scheme (it is taken), or else the pending run it belongs to (0
  // for none).
  std::uint32_t LateEvidence(const Candidate& found, std::size_t at, Setting setting,
                             bool* adopted);
  // A numbered line of a section shape that stands as the scheme's sections do.
  bool IsSection(const Candidate& found, const Line& line);
  void Resolve(bool taken);

  Options options_;
  SchemeTally tally_;
  // Whether the book sets lines off by blank lines at all; then its titles' spread.
  bool Blankless() const;
  const StandaloneSpread& Spread() const { return Blankless() ? amongProse_ : standalone_; }
  // The same, of the titles indented (or not) only.
  const StandaloneSpread& SpreadSetAs(bool indented) const {
    return Blankless() ? amongProseSetAs_[indented] : standaloneSetAs_[indented];
  }
  // Whether a spread of titles makes the book's scheme.
  bool MakesScheme(const StandaloneSpread& spread) const;
  SetOff TitleSetOff() const { return Blankless() ? SetOff::kAmongProse : SetOff::kOneSide; }

  StandaloneSpread standalone_;
  StandaloneSpread amongProse_;
  StandaloneSpread standaloneSetAs_[2];  // flush, indented
  StandaloneSpread amongProseSetAs_[2];
  // In a book of bare titles, the setting its titles have to share (kEither: any).
  SchemeTally::BodySetting titleSetting_ = SchemeTally::BodySetting::kEither;
  std::size_t blankLines_ = 0;  // observed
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
  // The number of the last 第 chapter of the pass: the next one needs no blank line.
  std::int64_t lastDi_ = -1;
  bool seenNumbered_ = false;
  bool candidate_ = false;            // the line Tally looked at had a heading's shape
  std::int64_t lastSection_ = 0;      // the last section's number in the current chapter
  std::size_t lastSectionShape_ = 0;  // the line after the last line of a section's shape
  Guard rejected_ = Guard::kNone;
  // Past the sample: whether a scheme may still begin, the run pending (its id, the matches
  // given before it began) and the verdict on the last run resolved.
  bool late_ = false;
  std::size_t matches_ = 0;
  std::size_t pendingRun_ = SchemeTally::kNoRun;
  std::uint32_t pendingId_ = 0;
  std::size_t pendingSince_ = 0;
  std::uint32_t resolvedId_ = 0;
  bool resolvedTaken_ = false;
};

// Headings handed on in book order: a pending match and every match after it wait until the
// rules give its verdict; at most kMaxHeldHeadings matches can wait behind a run before the rules
// drop it, so what is held stays small.
template <typename Item>
class HeldHeadings {
 public:
  // Hands item on through emit (false from emit stops the scan), or holds it.
  template <typename Emit>
  bool Take(const Rules& rules, std::uint32_t pending, Item item, Emit&& emit) {
    if (held_.empty() && pending == 0) return emit(item);
    held_.push_back({pending, std::move(item)});
    return Release(rules, emit);
  }
  bool empty() const { return held_.empty(); }
  // At the book's end: what a run still pending held is dropped, the rest handed on.
  template <typename Emit>
  bool Finish(Rules& rules, Emit&& emit) {
    rules.EndBook();
    return Release(rules, emit);
  }

 private:
  template <typename Emit>
  bool Release(const Rules& rules, Emit& emit) {
    while (!held_.empty()) {
      const Rules::Verdict verdict = rules.VerdictOf(held_.front().first);
      if (verdict == Rules::Verdict::kHeld) return true;
      if (verdict == Rules::Verdict::kTaken && !emit(held_.front().second)) return false;
      held_.pop_front();
    }
    return true;
  }
  std::deque<std::pair<std::uint32_t, Item>> held_;
};

}  // namespace fenmark::extended

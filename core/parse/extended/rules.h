// The extended heading rules over one book: a first pass over the book's first 512 KB decides its
// scheme, a second pass over every line finds the headings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/parse/extended/candidate.h"
#include "core/parse/extended/heading_types.h"
#include "core/parse/extended/line_gate.h"
#include "core/parse/extended/scheme.h"
#include "core/parse/extended/standalone.h"

namespace fenmark::extended {

class Rules {
 public:
  explicit Rules(Options options = {}) : options_(options) {}

  // Pass 1: every line that starts in the first kSchemeSampleBytes of the book, in order; then,
  // when WantsWholeBook, every further line of the book.
  void Observe(const Line& line) {
    if (MayHoldHeading(line.text, options_.numbered)) Tally(line);
    if (options_.standalone) standalone_.Add(line);
  }
  // After the sample: true when the decision needs every line of the book observed, that is when
  // the sample shows no scheme but standalone title lines, whose spread over the book decides.
  bool WantsWholeBook() const;
  void Decide();
  // Pass 2: every line of the book, in order. Unless NeedsEveryLine, a line that MayStartHeading
  // turns away (by its first character after the indent and its length) changes nothing and is
  // no heading, so a caller may leave it out.
  bool NeedsEveryLine() const { return scheme_.standalone; }
  // The gate's titleNumerals for pass 2.
  bool TitleNumerals() const { return !scheme_.stems.empty(); }
  std::optional<Match> Next(const Line& line) {
    if (!MayHoldHeading(line.text, TitleNumerals())) {
      if (!scheme_.standalone) return std::nullopt;
      return JudgeStandalone(line);
    }
    return Judge(line);
  }

  const Scheme& scheme() const { return scheme_; }

 private:
  void Tally(const Line& line);
  std::optional<Match> Judge(const Line& line);
  std::optional<Match> JudgeStandalone(const Line& line) const;

  Options options_;
  SchemeTally tally_;
  StandaloneSpread standalone_;
  Scheme scheme_;
  // A volume or part heading that repeats the one just before it, with no chapter between, marks
  // the same place twice.
  std::u16string volume_;
  std::u16string part_;
  // The number of the last numbered heading of the scheme: a line of another numbered shape that
  // goes on from it is a heading too (27 伊文斯 after 26．).
  std::int64_t lastNumber_ = -1;
  bool lastArabic_ = false;
};

}  // namespace fenmark::extended

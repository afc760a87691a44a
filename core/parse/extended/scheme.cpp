#include "core/parse/extended/scheme.h"

#include <algorithm>

namespace fenmark::extended {
namespace {

// A shape becomes the scheme after this many numbers in sequence (a first 1 counts): a lone list
// of three items in a book without chapters stays text.
constexpr std::size_t kMinSteps = 4;
// A book with this many 第 chapters in its sample is a 第 book.
constexpr std::size_t kMinDiChapters = 3;
// A site prefix seen this often makes its named lines headings.
constexpr std::size_t kMinSiteLeads = 3;
// Chapters whose numbered lines begin again at 1 that make those lines sections: one chapter with
// a numbered list inside is no scheme of sections.
constexpr std::size_t kMinSectionedChapters = 2;
// Steps of a further stem in a book whose scheme has one: its 1 and 2 in sequence.
constexpr std::size_t kMinStepsOfAnotherStem = 2;
// Stems followed at most; a book has one or two.
constexpr std::size_t kMaxStems = 16;
// Numbered lines in sequence under one chapter heading that make a scheme of sections, each set
// off by blank lines, indented as the chapter headings are and not as the body text, and
// standing more than kMaxListGap lines from the last numbered line: a list's items stand closer
// or are indented like its paragraphs, and two such lines may be a pair of quoted titles.
constexpr std::size_t kMinSectionSteps = 3;
// The body text is set one way when this share of its lines is (in tenths): a book that indents
// its paragraphs indents nearly all, the few others are its title, notes, verse.
constexpr std::size_t kBodyShareTenths = 9;

constexpr std::size_t Index(Form form) { return static_cast<std::size_t>(form); }

}  // namespace

bool Scheme::Accepts(const Candidate& candidate) const {
  if (ShapeOf(candidate.form).everyBook) return true;
  if (candidate.form == Form::kTitleNumeral)
    return std::find(stems.begin(), stems.end(), candidate.stem) != stems.end();
  return forms[Index(candidate.form)];
}

std::size_t SchemeTally::RunOf(const Candidate& candidate) const {
  if (candidate.form == Form::kTitleNumeral) {
    const auto it = std::find_if(stems_.begin(), stems_.end(),
                                 [&](const Stem& s) { return s.title == candidate.stem; });
    if (it != stems_.end()) return runs_.size() + static_cast<std::size_t>(it - stems_.begin());
    return stems_.size() < kMaxStems ? runs_.size() + stems_.size() : kNoRun;
  }
  return IsNumberedForm(candidate.form) ? Index(candidate.form) : kNoRun;
}

std::size_t SchemeTally::StepsOf(std::size_t run) const {
  if (run < runs_.size()) return runs_[run].steps;
  const std::size_t stem = run - runs_.size();
  return stem < stems_.size() ? stems_[stem].run.steps : 0;
}

void SchemeTally::Count(Run& run, std::int64_t number, std::int64_t lastAny, std::size_t line,
                        bool partBegins) const {
  if (number == run.last) return;
  ++run.seen;
  const bool apart = !spacing_ || run.seen == 1 || line - run.lastLine > kMaxListGap;
  const bool one = number == 0 || number == 1;
  const bool first = run.seen == 1 && one;
  if (apart && (first || (partBegins && one) || number == run.last + 1 || number == lastAny + 1)) {
    ++run.steps;
  } else if (number < run.last) {
    ++run.restarts;
  }
  run.last = number;
  run.lastLine = line;
}

void SchemeTally::CountSection(SectionRun& run, std::int64_t number, std::size_t line,
                               Setting setting) const {
  const bool apart = !run.seen || line - run.lastLine > kMaxListGap;
  run.seen = true;
  run.lastLine = line;
  // Items of a list, lines set like the paragraphs: no evidence either way.
  if (!setting.blankAround || !apart) return;
  if (number == run.last + 1 && (run.steps == 0 || setting.indented == run.indented)) {
    ++run.steps;
    run.last = number;
    run.indented = setting.indented;
  } else {
    run.broken = true;
  }
}

void SchemeTally::Close(SectionRun& run, bool nextHeadingIndented) {
  if (run.steps >= kMinSectionSteps && !run.broken && run.indented == run.headingIndented) {
    ++run.runs;
    if (run.indented) ++run.indentedRuns;
  } else if (run.broken || run.steps >= kMinSectionSteps) {
    ++run.brokenRuns;
  }
  run.last = 0;
  run.steps = 0;
  run.broken = false;
  run.headingIndented = nextHeadingIndented;
}

void SchemeTally::CloseSections(bool headingIndented, Form heading) {
  for (std::size_t f = 0; f < sectionRuns_.size(); ++f) {
    if (f != Index(heading)) Close(sectionRuns_[f], headingIndented);
  }
}

void SchemeTally::Add(const Candidate& candidate, std::size_t line, Setting setting) {
  if (sections_) {
    const bool numbered = IsNumberedForm(candidate.form);
    if (numbered || candidate.form == Form::kDi || candidate.form == Form::kJuan) {
      // A heading of another shape begins a chapter; a number of the same shape goes on.
      CloseSections(setting.indented, candidate.form);
      if (numbered)
        CountSection(sectionRuns_[Index(candidate.form)], candidate.number, line, setting);
    }
  }
  if (candidate.siteLead) ++siteLeads_;
  if (candidate.form == Form::kDi && candidate.level == Level::kChapter) ++diChapters_;
  if (candidate.form == Form::kDi) ++diHeadings_;
  if (candidate.form == Form::kDi || candidate.form == Form::kJuan) {
    diSinceNumbered_ = true;
    // A 卷一 or 上部 begins a volume or a part as a 第 heading of its level does.
    lastDiLevel_ = candidate.level;
  }
  if (candidate.form == Form::kTitleNumeral) {
    auto it = std::find_if(stems_.begin(), stems_.end(),
                           [&](const Stem& s) { return s.title == candidate.stem; });
    if (it == stems_.end()) {
      if (stems_.size() == kMaxStems) return;
      stems_.push_back({std::u16string(candidate.stem), {}, candidate.number == 1});
      it = stems_.end() - 1;
    }
    Count(it->run, candidate.number, it->run.last, line, false);
    return;
  }
  if (!IsNumberedForm(candidate.form)) return;
  Run& run = runs_[Index(candidate.form)];
  const std::size_t steps = run.steps;
  const bool partBegins = spacing_ && diSinceNumbered_ && run.seen > 0;
  Count(run, candidate.number, lastAny_, line, partBegins);
  if (partBegins && run.steps > steps && candidate.number <= 1) {
    ++diParts_;
    if (lastDiLevel_ == Level::kChapter) ++diChapterParts_;
  }
  diSinceNumbered_ = false;
  lastAny_ = candidate.number;
}

SchemeTally::BodySetting SchemeTally::Body() const {
  const std::size_t body = indentedBody_ + flushBody_;
  if (body == 0) return BodySetting::kEither;
  if (10 * indentedBody_ >= kBodyShareTenths * body) return BodySetting::kIndented;
  if (10 * flushBody_ >= kBodyShareTenths * body) return BodySetting::kFlush;
  return BodySetting::kEither;
}

Scheme SchemeTally::Decide() const {
  Scheme scheme;
  scheme.diChapters = diChapters_ >= kMinDiChapters;
  for (const Shape& shape : kShapes) {
    if (!shape.numbered) continue;
    const std::size_t f = Index(shape.form);
    const Run& run = runs_[f];
    // Mostly in sequence and seldom starting again at 1 as lists do: then these numbers are the
    // book's chapters. A book with 第 chapters keeps its numbered lines as text unless they far
    // outnumber the 第 ones.
    // 第 chapters after which the numbers begin again are the parts the numbered chapters sit in
    // (第一幕 … 1.路明非 2.梦想 … 第二幕 … 1.表白).
    const std::size_t diChapters = diChapters_ - std::min(diChapters_, diParts_);
    const bool diBook = diChapters >= kMinDiChapters && run.steps <= 4 * diChapters;
    if (run.steps >= kMinSteps && 2 * run.steps >= run.seen && 4 * run.restarts <= run.steps &&
        !diBook)
      scheme.forms.set(f);
  }
  // A book numbers its chapters one way: bare arabic numbers beside Chinese-numbered chapters
  // (01 … 13 among 一、二 …) mark its pages.
  bool chinese = false;
  for (const Shape& shape : kShapes)
    chinese = chinese || (shape.numbered && !shape.arabic && scheme.forms[Index(shape.form)]);
  if (chinese) scheme.forms.reset(Index(Form::kArabicBare));
  // Numbers beginning again after two 第 chapters or more: the chapters' sections.
  scheme.numberedSections = scheme.forms.any() && diChapterParts_ >= kMinSectionedChapters;
  if (siteLeads_ >= kMinSiteLeads) scheme.forms.set(Index(Form::kNamed));
  // Numbered lines set off as the chapter headings are, in sequence inside chapters, never set
  // off so out of sequence, in a book whose body text is set the other way: its sections.
  const BodySetting body = Body();
  const bool chapters = scheme.forms.any() || scheme.diChapters;
  for (std::size_t f = 0; sections_ && chapters && f < sectionRuns_.size(); ++f) {
    SectionRun run = sectionRuns_[f];
    Close(run, false);
    if (scheme.forms[f] || run.runs == 0 || run.brokenRuns > 0 ||
        (run.indentedRuns != 0 && run.indentedRuns != run.runs))
      continue;
    const bool indented = run.indentedRuns > 0;
    if (body != (indented ? BodySetting::kFlush : BodySetting::kIndented)) continue;
    scheme.sectionForms.set(f);
    scheme.sectionIndented = indented;
  }
  for (const Stem& stem : stems_) {
    if (stem.run.steps >= kMinSteps) scheme.stems.push_back(stem.title);
  }
  // A book headed by titles with numerals begins a part with a new title at 1 (星野变 一 … 七,
  // then 铁甲 一 二 三): once one stem is the scheme, another that goes on from 1 is too, as
  // numbered chapters that begin again at 1 where a 第 part begins are.
  if (!scheme.stems.empty()) {
    for (const Stem& stem : stems_) {
      if (stem.run.steps >= kMinStepsOfAnotherStem && stem.run.steps < kMinSteps &&
          stem.run.restarts == 0 && stem.firstIsOne)
        scheme.stems.push_back(stem.title);
    }
  }
  return scheme;
}

}  // namespace fenmark::extended

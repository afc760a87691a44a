#include "core/parse/extended/rules.h"

#include "core/parse/extended/classify.h"
#include "core/text/unicode.h"

namespace fenmark::extended {
namespace {

// Standalone lines are looked for only where the sample shows them and no other scheme.
constexpr std::size_t kMinStandaloneInSample = 3;
// Bare titles hold beside 第 headings only when they are at least this many times more: a 第
// book has a stray title line here and there, a book of bare titles whose last part took 第
// numbers has many times more (55 titles beside 7 第 lines in one such book).
constexpr std::size_t kStandalonePerDiHeading = 4;
// A book with fewer blank lines than one in this many lines sets nothing off by them: a book
// that puts blank lines between its paragraphs has one in every two or three lines, one that puts
// them around its headings only one in a chapter's length or so (one in 60 to 200), and one
// written without them has none but a stray few.
constexpr std::size_t kLinesPerBlankLine = 400;

// A run pending past the sample is dropped when this many matches have come since it began
// without its steps being made: a volume that takes a new shape makes its four steps one after
// the other, with at most its volume, part and prologue lines between, so 32 is ample and bounds
// what waits behind the run.
constexpr std::size_t kMaxHeldHeadings = 32;

// Shapes that may go on from the scheme's last number: the numbered ones. A list inside chapter
// 1 does not run on as chapters 2, 3 …: its items stand within kMaxListGap lines of each other.
bool GoesOn(Form form) { return IsNumberedForm(form); }

// The line's shape, or none when the shape asks for a line set off by a blank line and this one
// is not. A 第 chapter whose number goes on by one from the last 第 chapter (lastDi) needs no
// blank line: prose that names a chapter with a clause after it (第三节比赛结束的时候，…) seldom
// carries the next number of the book's own chapters, and many books have no blank lines.
Candidate ClassifyInPlace(const Line& line, const Options& options, bool numbered,
                          std::int64_t lastDi) {
  Candidate found = ClassifyLine(line.text, options, numbered);
  const bool goesOn = found.form == Form::kDi && found.level == Level::kChapter && lastDi >= 0 &&
                      found.number == lastDi + 1;
  if (found.needsAlone && !goesOn && !IsBlankLine(line.previous) && !IsBlankLine(line.next)) {
    found = {};
    found.guard = Guard::kNotSetOff;
  }
  return found;
}

Setting SettingOf(const Line& line) {
  return {IsIndented(line.text), IsBlankLine(line.previous) && IsBlankLine(line.next)};
}

}  // namespace

bool Rules::Tally(const Line& line) {
  const Candidate found = ClassifyInPlace(line, options_, true, lastDi_);
  candidate_ = found.form != Form::kNone;
  if (found.form == Form::kNone) return false;
  if (found.form == Form::kDi && found.level == Level::kChapter) lastDi_ = found.number;
  tally_.Add(found, observed_, SettingOf(line));
  if (options_.frontContents)
    contents_.Add(observed_, line.text.substr(found.begin, found.end - found.begin));
  return found.form == Form::kDi || found.form == Form::kPrologue;
}

std::vector<std::size_t> Rules::ObservedFigures() const {
  std::vector<std::size_t> figures = {
      observed_,          blankLines_,           tally_.diHeadings(),
      tally_.flushBody(), tally_.indentedBody(), static_cast<std::size_t>(lastDi_ + 1)};
  for (const StandaloneSpread* spread :
       {&standalone_, &amongProse_, &standaloneSetAs_[0], &standaloneSetAs_[1],
        &amongProseSetAs_[0], &amongProseSetAs_[1]}) {
    const auto spreadFigures = spread->Figures();
    figures.insert(figures.end(), spreadFigures.begin(), spreadFigures.end());
  }
  const Scheme scheme = tally_.Decide();
  figures.push_back(scheme.forms.to_ulong());
  figures.push_back(scheme.sectionForms.to_ulong());
  figures.push_back(scheme.stems.size());
  figures.push_back(scheme.diChapters);
  return figures;
}

bool Rules::Blankless() const { return blankLines_ * kLinesPerBlankLine < observed_; }

bool Rules::WantsWholeBook() const {
  return options_.standalone && Spread().count() >= kMinStandaloneInSample &&
         tally_.Decide().IsEmpty();
}

void Rules::Decide() {
  scheme_ = tally_.Decide();
  lastDi_ = -1;  // pass 2 starts again at the first line
  // Bare titles are the book's scheme when no numbered scheme holds and its 第 headings, if
  // any, are few beside them: a 第 book has a stray title line (a poem's, a letter's) here and
  // there, a book of bare titles whose last part took numbers has many times more of them.
  // In a book whose body text is set one way (indented, say), titles set the other way that make
  // the scheme on their own are its titles, and the lines set like the body that look like them
  // are short paragraphs ("好吧" between blank lines).
  using BodySetting = SchemeTally::BodySetting;
  const BodySetting body = tally_.Body();
  const bool titlesUnlikeBody =
      body != BodySetting::kEither && MakesScheme(SpreadSetAs(body == BodySetting::kFlush));
  titleSetting_ = !titlesUnlikeBody                ? BodySetting::kEither
                  : body == BodySetting::kIndented ? BodySetting::kFlush
                                                   : BodySetting::kIndented;
  scheme_.standalone =
      options_.standalone && !scheme_.HasNumbered() && (titlesUnlikeBody || MakesScheme(Spread()));
  // Past the lines observed the tally goes on in pass 2, and may show a scheme there; a book of
  // bare titles has seen all its lines.
  late_ = options_.lateSchemes && options_.numbered && !scheme_.standalone;
}

void Rules::Resolve(bool taken) {
  if (pendingRun_ == SchemeTally::kNoRun) return;
  resolvedId_ = pendingId_;
  resolvedTaken_ = taken;
  pendingRun_ = SchemeTally::kNoRun;
}

std::uint32_t Rules::LateEvidence(const Candidate& found, std::size_t at, Setting setting,
                                  bool* adopted) {
  *adopted = false;
  const std::size_t run = tally_.RunOf(found);
  const std::size_t before = run == SchemeTally::kNoRun ? 0 : tally_.StepsOf(run);
  tally_.Add(found, at, setting);
  if (run == SchemeTally::kNoRun) return 0;
  // The same evidence as in the sample: the tally of the lines so far makes it the scheme.
  const Scheme now = tally_.Decide();
  if (now.Accepts(found)) {
    if (found.form == Form::kTitleNumeral) {
      scheme_.stems.emplace_back(found.stem);
    } else {
      scheme_.forms.set(static_cast<std::size_t>(found.form));
    }
    *adopted = true;
    if (pendingRun_ == run) Resolve(true);
    return 0;
  }
  if (tally_.StepsOf(run) == before) {
    // Out of sequence or too close to the last: the run pending is a list, not a scheme.
    if (pendingRun_ == run) Resolve(false);
    return 0;
  }
  if (pendingRun_ == SchemeTally::kNoRun) {
    pendingRun_ = run;
    pendingId_ = pendingId_ == UINT32_MAX ? 1 : pendingId_ + 1;
    pendingSince_ = matches_;
  }
  return pendingRun_ == run ? pendingId_ : 0;
}

bool Rules::MakesScheme(const StandaloneSpread& spread) const {
  return spread.count() >= kStandalonePerDiHeading * tally_.diHeadings() && spread.MakesScheme();
}

std::optional<Match> Rules::JudgeStandalone(const Line& line) const {
  if (titleSetting_ != SchemeTally::BodySetting::kEither &&
      IsIndented(line.text) != (titleSetting_ == SchemeTally::BodySetting::kIndented))
    return std::nullopt;
  const std::u16string_view title = StandaloneTitle(line, TitleSetOff());
  if (title.empty()) return std::nullopt;
  const auto begin = static_cast<std::size_t>(title.data() - line.text.data());
  return Match{begin, begin + title.size(), Level::kChapter};
}

bool Rules::IsSection(const Candidate& found, const Line& line) {
  const auto form = static_cast<std::size_t>(found.form);
  if (!scheme_.sectionForms[form] || scheme_.forms[form]) return false;
  const Setting setting = SettingOf(line);
  // Apart from the last line of a section's shape, as in the tally: the chapter heading just
  // before the first section is of another shape.
  const bool apart = lastSectionShape_ == 0 || judged_ - lastSectionShape_ > kMaxListGap;
  lastSectionShape_ = judged_;
  return setting.blankAround && setting.indented == scheme_.sectionIndented && apart &&
         found.number == lastSection_ + 1;
}

std::optional<Match> Rules::Judge(const Line& line) {
  const std::size_t at = judged_ - 1;
  const bool late = late_ && at >= observed_;
  if (pendingRun_ != SchemeTally::kNoRun && matches_ - pendingSince_ >= kMaxHeldHeadings)
    Resolve(false);
  const Candidate found = ClassifyInPlace(line, options_, scheme_.HasNumbered() || late, lastDi_);
  rejected_ = found.guard;
  if (found.form == Form::kNone) return std::nullopt;
  const bool arabic = IsArabicForm(found.form);
  bool inScheme = scheme_.Accepts(found);
  const bool numbered = IsNumberedForm(found.form);
  // Sections of a chapter, in their sequence, set off as the book sets them off.
  if (numbered && IsSection(found, line)) {
    lastNumbered_ = judged_;
    seenNumbered_ = true;
    lastSection_ = found.number;
    return Match{found.begin, found.end, Level::kSection};
  }
  std::uint32_t pending = 0;
  if (late && !inScheme && (numbered || found.form == Form::kTitleNumeral)) {
    bool adopted = false;
    pending = LateEvidence(found, at, SettingOf(line), &adopted);
    inScheme = adopted;
  } else if (late) {
    tally_.Add(found, at, SettingOf(line));
  }
  const bool inList =
      options_.spacing && numbered && seenNumbered_ && judged_ - lastNumbered_ <= kMaxListGap;
  if (numbered) {
    lastNumbered_ = judged_;
    seenNumbered_ = true;
  }
  // A line that goes on from the scheme's last number in another shape (27 伊文斯 after
  // 26．), standing apart from any other numbered line.
  if (!inScheme && pending == 0 &&
      (!GoesOn(found.form) || inList || lastNumber_ < 0 || found.number != lastNumber_ + 1 ||
       arabic != lastArabic_))
    return std::nullopt;
  const std::u16string_view heading = line.text.substr(found.begin, found.end - found.begin);
  // The same heading again on the next line (a contents line before the chapter, or the heading
  // alone before it is repeated with its first paragraph): only the second counts.
  if (!line.next.empty()) {
    const Candidate again = ClassifyLine(line.next, options_, scheme_.HasNumbered());
    if (again.form != Form::kNone &&
        line.next.substr(again.begin, again.end - again.begin) == heading)
      return std::nullopt;
  }
  // A pending line waits for its run's verdict, and changes nothing until it holds.
  if (pending != 0) {
    const Level level = numbered && scheme_.numberedSections ? Level::kSection : Level::kChapter;
    return Match{found.begin, found.end, level, pending};
  }
  // A heading that went on is the last one too: 3、 goes on from 2、 as 2、 from 1.
  if (numbered) {
    lastNumber_ = found.number;
    lastArabic_ = arabic;
  }
  if (numbered && scheme_.numberedSections) return Match{found.begin, found.end, Level::kSection};
  if (found.level == Level::kSection) return Match{found.begin, found.end, found.level};
  lastSection_ = 0;
  if (found.level == Level::kVolume) {
    if (heading == volume_) return std::nullopt;
    volume_.assign(heading);
    part_.clear();
  } else if (found.level == Level::kPart) {
    if (heading == part_) return std::nullopt;
    part_.assign(heading);
  } else {
    volume_.clear();
    part_.clear();
    if (found.form == Form::kDi) lastDi_ = found.number;
  }
  return Match{found.begin, found.end, found.level};
}

}  // namespace fenmark::extended

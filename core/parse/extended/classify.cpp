#include "core/parse/extended/classify.h"

#include "core/parse/extended/cjk_bits.h"
#include "core/parse/extended/di_heading.h"
#include "core/parse/extended/lexicon.h"
#include "core/parse/extended/line_gate.h"
#include "core/parse/extended/line_shape.h"
#include "core/parse/extended/numbered.h"
#include "core/parse/extended/numerals.h"
#include "core/parse/extended/prologue.h"
#include "core/parse/extended/prose_guards.h"

namespace fenmark::extended {
namespace {

constexpr std::size_t kMaxNamedUnits = 30;

// 正文 标题: a named heading behind a site's prefix.
Candidate ParseNamed(std::u16string_view text, std::size_t from, bool sharedLine) {
  const std::size_t end = HeadingTextEnd(text, from, sharedLine);
  if (end == from || end - from > kMaxNamedUnits || HoldsSentence(text, from, end)) return {};
  Candidate found = MakeCandidate(Form::kNamed, from, end);
  // 正文 1.1 标题: a section numbered inside its chapter.
  std::size_t i = from;
  while (i < end && IsArabicDigit(text[i])) ++i;
  if (i > from && i + 1 < end && (text[i] == u'.' || text[i] == u'．') &&
      IsArabicDigit(text[i + 1]))
    found.level = Level::kSection;
  return found;
}

Candidate AfterSiteLead(std::u16string_view text, std::size_t from, const Options& options,
                        bool numbered) {
  const std::size_t at = SkipIndent(text, from + 2);
  Candidate found;
  if (at < text.size() && text[at] == u'第') {
    found = ParseDiHeading(text, at, at, options);
  } else if (options.numbered && numbered && at > from + 2) {
    found = ParseNamed(text, at, options.sharedLine);
  }
  found.siteLead = found.form != Form::kNone;
  return found;
}

// The shapes a line's start gives.
Candidate ClassifyStart(std::u16string_view text, std::size_t from, const Options& options,
                        bool numbered);

}  // namespace

Candidate ClassifyLine(std::u16string_view text, const Options& options, bool numbered) {
  const std::size_t from = SkipIndent(text);
  if (from == text.size()) return {};
  Candidate found = ClassifyStart(text, from, options, numbered);
  if (found.form == Form::kNone && found.guard == Guard::kNone && options.prologue &&
      EndsLikePrologue(text))
    found = ParseTrailingPrologue(text, from);
  return found;
}

namespace {

Candidate ClassifyStart(std::u16string_view text, std::size_t from, const Options& options,
                        bool numbered) {
  const char16_t first = text[from];
  if (!IsHeadingStarter(first)) {
    // Only a short line can still be one: a lead with 第 after it (浮生尽之第一章, VIP章节 第1章)
    // or a title with a numeral (星野变 三). A paragraph ends here.
    if (text.size() - from > kMaxHeadingUnits) return {};
    const Candidate led = FindLedDiHeading(text, from, options);
    if (led.form != Form::kNone || led.guard != Guard::kNone || !CjkBits::IsIdeograph(first) ||
        !options.numbered || !numbered)
      return led;
    return ParseTitleNumeral(text, from);
  }
  if (first == u'第') {
    // Without the indentation rule only the legacy lead-in (an ASCII space) lets it through.
    if (!options.indent && from > 0 && text[from - 1] != u' ') return {};
    return ParseDiHeading(text, from, from, options);
  }
  // 正文 then white space or 第 is a site's prefix; 正文卷 第一章 is a led 第 like 上卷 第一章.
  if (first == u'正' && from + 2 < text.size() && text[from + 1] == u'文' &&
      (IsIndentSpace(text[from + 2]) || text[from + 2] == u'第'))
    return AfterSiteLead(text, from, options, numbered);
  if (options.prologue) {
    // A prologue word may stand in brackets: 【楔子】, [番外] 深夜.
    const bool bracketed = lexicon::Contains(lexicon::kOpenBrackets, first) &&
                           from + 1 < text.size() && CanStartPrologue(text[from + 1]);
    if (CanStartPrologue(first) || bracketed) {
      Candidate found = ParsePrologue(text, bracketed ? from + 1 : from, options.sharedLine);
      if (found.form != Form::kNone) {
        found.begin = from;
        return found;
      }
    }
  }
  if (first == u'卷' && options.numbered) return ParseJuan(text, from, options.sharedLine);
  if (lexicon::Contains(lexicon::kHalves, first) && options.numbered) {
    const Candidate half = ParseHalf(text, from, options.sharedLine);
    if (half.form != Form::kNone) return half;
  }
  const Candidate led = FindLedDiHeading(text, from, options);
  if (led.form != Form::kNone) return led;
  // A guard that turned away the led 第 (最新章节：第九十八章) names the line's rejection unless
  // another shape takes it, as it does for a line that starts with no heading starter.
  auto orLed = [&led](const Candidate& found) {
    return found.form != Form::kNone || found.guard != Guard::kNone ? found : led;
  };
  if (!options.numbered || !numbered) return led;
  if (IsNumeral(first) || lexicon::Contains(lexicon::kOpenBrackets, first))
    return orLed(ParseNumbered(text, from, options.sharedLine));
  if (first == u'C' || first == u'c' || first == u'P' || first == u'p')
    return orLed(ParseLatin(text, from, options.sharedLine));
  return orLed(ParseTitleNumeral(text, from));
}

}  // namespace
}  // namespace fenmark::extended

#include "core/parse/extended/di_heading.h"

#include <algorithm>

#include "core/parse/extended/lexicon.h"
#include "core/parse/extended/line_gate.h"
#include "core/parse/extended/line_shape.h"
#include "core/parse/extended/numerals.h"
#include "core/parse/extended/prose_guards.h"
#include "core/text/unicode.h"

namespace fenmark::extended {
namespace {

constexpr char16_t kMarker = u'第';

bool UnitLevel(char16_t ch, bool narrow, Level& level) {
  for (const lexicon::Unit& unit : lexicon::kUnits) {
    if (unit.ch == ch) {
      level = unit.level;
      return unit.legacy || !narrow;
    }
  }
  return false;
}

// The guard that what follows the unit up to end trips, making the run prose.
Guard ProseGuard(std::u16string_view text, std::size_t unit, std::size_t end) {
  const std::size_t after = unit + 1;
  if (after >= end) return Guard::kNone;
  if (text[end - 1] == u'：' || text[end - 1] == u':') return Guard::kListLead;
  const char16_t next = text[after];
  if (IsSentenceMark(next)) return Guard::kMarkAfterUnit;
  if (IsTitleSeparator(next)) return Guard::kNone;
  // A title straight after the unit: no sentence particle or unit word.
  return text[unit] == u'篇' || IsProseAfterUnit(text[unit], next) ? Guard::kUnitWord
                                                                   : Guard::kNone;
}

// After the unit, only an end word, after the part's name in 《》 or, for a volume or a part,
// alone, set off by separators, brackets or decorations: 第一部《孤身墓中》完, 第一卷 完,
// 第一卷·完, 第二部（完）, 第一卷终 close a part. A chapter may be titled so (第9章 完).
bool ClosesPart(std::u16string_view text, std::size_t from, std::size_t end, Level level) {
  auto skipMarks = [&](std::size_t i) {
    while (i < end && text[i] != u'《' &&
           (IsTitleSeparator(text[i]) || IsDecoration(text[i]) ||
            lexicon::Contains(lexicon::kCloseBrackets, text[i])))
      ++i;
    return i;
  };
  // Most titles do not end as an end word does: told from the last character before the marks.
  std::size_t last = end;
  while (last > from && (IsDecoration(text[last - 1]) ||
                         lexicon::Contains(lexicon::kCloseBrackets, text[last - 1])))
    --last;
  const bool endsAsEndWord =
      last > from &&
      std::any_of(std::begin(lexicon::kEndWords), std::end(lexicon::kEndWords),
                  [&](std::u16string_view word) { return word.back() == text[last - 1]; });
  if (!endsAsEndWord) return false;
  std::size_t i = skipMarks(from);
  if (i < end && text[i] == u'《') {
    const std::size_t name = text.substr(i, end - i).find(u'》');
    if (name == std::u16string_view::npos) return false;
    i = skipMarks(i + name + 1);
  } else if (level == Level::kChapter) {
    return false;
  }
  for (std::u16string_view word : lexicon::kEndWords) {
    if (text.substr(i, end - i).substr(0, word.size()) == word)
      return i + word.size() < end ? skipMarks(i + word.size()) == end : true;
  }
  return false;
}

Candidate Rejected(Guard guard) {
  Candidate found;
  found.guard = guard;
  return found;
}

// How a paragraph ends, and a heading does not.
bool EndsSentence(char16_t ch) {
  return IsSentenceMark(ch) || ch == u'．' || ch == u'.' || ch == u'”' || ch == u'」' || ch == u'…';
}

// A clause mark in a title straight after the unit (第三节比赛结束的时候，…) reads as a sentence,
// unless the line stands alone as headings do.
bool HoldsClauseMark(std::u16string_view text, std::size_t from, std::size_t end) {
  for (std::size_t i = from; i < end; ++i) {
    if (IsClausePunctuation(text[i])) return true;
  }
  return false;
}

}  // namespace

Candidate ParseDiHeading(std::u16string_view text, std::size_t begin, std::size_t at,
                         const Options& options, bool apart) {
  const bool narrow = !options.wideNumerals;
  std::size_t i = at + 1;
  std::size_t digits = 0;
  std::size_t firstDigit = i;
  std::size_t lastDigit = i;
  bool ranged = false;
  for (; i < text.size(); ++i) {
    const char16_t ch = text[i];
    if (IsNumeral(ch, narrow)) {
      if (digits++ == 0) firstDigit = i;
      if (!ranged) lastDigit = i + 1;
    } else if (digits > 0 && !ranged && !narrow && (ch == u'至' || ch == u'到' || ch == u'-')) {
      // A range of chapters: 第一至第十四章, 第1-8章.
      ranged = true;
      if (i + 1 < text.size() && text[i + 1] == kMarker) ++i;
    } else if (ch != u' ' && ch != u'\u3000') {
      break;
    }
  }
  Level level = Level::kChapter;
  if (digits == 0 || i >= text.size() || !UnitLevel(text[i], narrow, level)) return {};
  // Two units in one heading, 第二十一集第164章飘渺，重逢: the inner one is the chapter, and its
  // title is judged as any title after a unit.
  if (i + 1 < text.size() && text[i + 1] == kMarker) {
    Candidate inner = ParseDiHeading(text, begin, i + 1, options, apart);
    if (inner.form != Form::kNone) return inner;
  }
  std::size_t end = HeadingTextEnd(text, begin, options.sharedLine);
  bool wordAlone = false;
  if (options.proseGuards) {
    // A long title is cut where a reader would cut it, never dropped: a 第 heading with its
    // title is one even when the line runs on.
    end = CutBeforePoem(text, begin, i + 1, end);
    if (end - begin > kMaxHeadingUnits) end = CutLongHeading(text, begin, i + 1, end);
    Guard guard = ProseGuard(text, i, end);
    if (guard == Guard::kNone && ClosesPart(text, i + 1, end, level)) guard = Guard::kPartEnd;
    // A unit word that ends the line (第三部分 alone) names a part of the book; set off by a blank
    // line it is a heading, while 第一部分，… goes on as a sentence.
    wordAlone = guard == Guard::kUnitWord && i + 2 == end && text[i] != u'篇' &&
                !lexicon::Contains(lexicon::kParticles, text[i + 1]);
    if (guard != Guard::kNone && !wordAlone) return Rejected(guard);
  }
  const bool clauseMark = options.proseGuards && i + 1 < end && !IsTitleSeparator(text[i + 1]) &&
                          HoldsClauseMark(text, i + 1, end);
  if (clauseMark && (apart || EndsSentence(text[end - 1]))) return Rejected(Guard::kClauseInTitle);
  if (apart && options.proseGuards && i + 1 < end && !IsTitleSeparator(text[i + 1]) &&
      !IsDecoration(text[i + 1]))
    return Rejected(Guard::kNotApart);
  const bool clause = clauseMark || wordAlone;
  // Spaces inside the run ("第 十一 回") are not part of the number.
  std::u16string_view run = text.substr(firstDigit, lastDigit - firstDigit);
  Candidate found = MakeCandidate(Form::kDi, begin, end, NumeralValue(run));
  found.level = level;
  found.needsAlone = clause;
  return found;
}

namespace {

// A lead that is one name in 《》 or in a pair of brackets, and nothing else.
bool IsBookNameLead(std::u16string_view lead) {
  if (lead.size() < 3) return false;
  const std::size_t open = lexicon::kOpenBrackets.find(lead.front());
  const char16_t close = open != std::u16string_view::npos ? lexicon::kCloseBrackets[open]
                         : lead.front() == u'《'           ? u'》'
                                                           : u'\0';
  return close != u'\0' && lead.find(close) + 1 == lead.size();
}

}  // namespace

Candidate FindLedDiHeading(std::u16string_view text, std::size_t from, const Options& options) {
  const std::size_t span = std::min(text.size() - from, kMarkerWindow);
  const std::size_t at = from + FindCodeUnit(text.data() + from, span, kMarker);
  if (at == from + span) return {};
  const std::u16string_view lead = text.substr(from, at - from);
  const char16_t before = text[at - 1];
  const bool spaced = before == u' ' || before == u'\u3000' || before == u':' || before == u'：' ||
                      (at - from >= 2 && text[at - 2] == u'正' && before == u'文');
  if (!options.proseGuards) {
    // The legacy lead-in alone.
    return spaced ? ParseDiHeading(text, at, at, options, true) : Candidate{};
  }
  // 、 after a digit or a decoration is the number's mark (5、第5章, ☆、第一章), a decoration;
  // anywhere else it joins a sentence's clauses.
  for (std::size_t k = 0; k < lead.size(); ++k) {
    const char16_t ch = lead[k];
    if (ch == u'、' && k > 0 && IsDecoration(lead[k - 1])) continue;
    if (kProseLeads.Has(ch)) return Rejected(Guard::kLeadSentence);
  }
  if (spaced) {
    // A site's line of the book's details sets its latest chapter after a colon or a space.
    for (std::u16string_view word : lexicon::kBookDetailWords) {
      if (lead.find(word) != std::u16string_view::npos) return Rejected(Guard::kBookDetails);
    }
    return ParseDiHeading(text, at, at, options, true);
  }
  if (!options.decorations) return {};
  bool decorated = true;
  for (char16_t ch : lead) decorated = decorated && IsDecoration(ch);
  if (decorated) {
    Candidate found = ParseDiHeading(text, at, at, options, true);
    // A number in brackets with a title after them keeps both brackets: 【第一章】 重逢, which
    // cut at 第 would read 第一章】 重逢.
    const std::size_t pair = lexicon::kOpenBrackets.find(before);
    if (found.form != Form::kNone && pair != std::u16string_view::npos) {
      const std::size_t close = text.substr(at, found.end - at).find(lexicon::kCloseBrackets[pair]);
      if (close != std::u16string_view::npos && at + close + 1 < found.end) {
        found.begin = at - 1;
        return found;
      }
    }
    // The same decoration closing the heading is left out too: ===第3章===.
    while (found.end > found.begin + 1 && IsDecoration(text[found.end - 1]) &&
           !IsArabicDigit(text[found.end - 1]))
      --found.end;
    return found;
  }
  // A book title joined to the chapter by 之: 浮生尽之第一章.
  if (before == u'之' && lead.size() <= 8) return ParseDiHeading(text, from, at, options, true);
  // The book's name in 《》 or in brackets, which a site sets before every chapter:
  // 《书名》第一章 重逢, 【书名】第一章. The heading starts at 第, as after 正文.
  if (IsBookNameLead(lead)) return ParseDiHeading(text, at, at, options, true);
  return {};
}

}  // namespace fenmark::extended

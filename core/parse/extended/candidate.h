// What one line could be, before the book's scheme says whether it counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/parse/extended/heading_types.h"

namespace fenmark::extended {

// The shapes of a heading line. 第 headings, prologue words and 卷一 stand on their own; the
// numbered and named shapes count only in a book that uses them as its scheme.
enum class Form : std::uint8_t {
  kNone,
  kDi,            // 第十二章 标题
  kPrologue,      // 序章, 楔子, 番外三 …
  kJuan,          // 卷一 标题
  kArabicDot,     // 1.标题  1．标题
  kArabicComma,   // 1、标题
  kArabicSpace,   // 001 标题
  kArabicMark,    // 12|标题  12：标题  【12】标题
  kArabicBare,    // 12 alone on its line
  kChineseComma,  // 一、标题
  kChineseSpace,  // 一 标题
  kChineseBare,   // 十二 alone on its line
  kLatin,         // Chapter 12, Part 2, part3
  kNamed,         // 正文 标题
  kTitleNumeral,  // 星野变 三
  kCount
};

// What each shape is, one row per Form in its order: its name (for the harness), whether it
// counts in every book or only in one whose scheme it is, whether it carries a number that goes
// on from heading to heading, and whether that number is arabic.
struct Shape {
  Form form;
  const char* name;
  bool everyBook;
  bool numbered;
  bool arabic;
};
inline constexpr Shape kShapes[] = {
    {Form::kNone, "none", false, false, false},
    {Form::kDi, "di", true, false, false},
    {Form::kPrologue, "prologue", true, false, false},
    {Form::kJuan, "juan", true, false, false},
    {Form::kArabicDot, "arabic-dot", false, true, true},
    {Form::kArabicComma, "arabic-comma", false, true, true},
    {Form::kArabicSpace, "arabic-space", false, true, true},
    {Form::kArabicMark, "arabic-mark", false, true, true},
    {Form::kArabicBare, "arabic-bare", false, true, true},
    {Form::kChineseComma, "chinese-comma", false, true, false},
    {Form::kChineseSpace, "chinese-space", false, true, false},
    {Form::kChineseBare, "chinese-bare", false, true, false},
    {Form::kLatin, "latin", false, true, true},
    {Form::kNamed, "named", false, false, false},
    {Form::kTitleNumeral, "title-numeral", false, false, false},
};
constexpr bool ShapesInFormOrder() {
  for (std::size_t i = 0; i < sizeof kShapes / sizeof kShapes[0]; ++i) {
    if (static_cast<std::size_t>(kShapes[i].form) != i) return false;
  }
  return sizeof kShapes / sizeof kShapes[0] == static_cast<std::size_t>(Form::kCount);
}
static_assert(ShapesInFormOrder(), "one row per Form, in its order");

constexpr const Shape& ShapeOf(Form form) { return kShapes[static_cast<std::size_t>(form)]; }

// The named guards that turn a 第 run away as prose, or a heading away where it stands.
enum class Guard : std::uint8_t {
  kNone,
  kListLead,       // 第一册<七星鲁王宫>，包括： (ends in a colon: the lead of a list)
  kMarkAfterUnit,  // 第一部分，… 第一卷，… (a clause or sentence mark right after the unit)
  kUnitWord,  // 第一节课 第六回合 第二篇文章 (the unit begins a word), 第一卷的 (a particle)
  kClauseInTitle,  // 第三节比赛结束的时候，… (a clause in a title straight after the unit)
  kNotApart,       // 总之第一章写得不好 (a 第 behind a lead, its title not set apart)
  kLeadSentence,   // 他说，第一章 完 (a lead with clause marks or quotes)
  kNotSetOff,      // a title with a clause mark on a line no blank line sets off
  kFrontContents,  // a line of the contents list at the front
  kPartEnd,        // 第一部《孤身墓中》完 (the line that closes a part)
  kBookDetails,    // 『状态:更新到:第106章 …』 (a site's line of the book's state)
  kCount
};
inline constexpr const char* kGuardNames[] = {
    "none",          "list-lead",   "mark-after-unit", "unit-word", "clause-in-title", "not-apart",
    "lead-sentence", "not-set-off", "front-contents",  "part-end",  "book-details"};
static_assert(sizeof kGuardNames / sizeof kGuardNames[0] == static_cast<std::size_t>(Guard::kCount),
              "a name per guard");

struct Candidate {
  Form form = Form::kNone;
  Level level = Level::kChapter;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::int64_t number = -1;  // the chapter number, -1 when it has none
  std::u16string_view stem;  // kTitleNumeral: the title before the numeral
  bool siteLead = false;     // the line starts with a site's 正文 prefix
  // A heading only when a blank line sets its line off (第164章飘渺，重逢: a title straight after
  // the unit that holds a clause mark and does not end as a sentence).
  bool needsAlone = false;
  Guard guard = Guard::kNone;  // with kNone: the guard that turned the line away
};

// A line taken as form over text[begin, end), with its number if it carries one.
inline Candidate MakeCandidate(Form form, std::size_t begin, std::size_t end,
                               std::int64_t number = -1) {
  Candidate found;
  found.form = form;
  found.begin = begin;
  found.end = end;
  found.number = number;
  return found;
}

// Switches for the rules, so each one's gain can be measured on its own; all on by default.
struct Options {
  bool indent = true;         // 第 after white space at the line start
  bool wideNumerals = true;   // 〇, full-width digits, formal numerals, 冊 節 幕 话 篇
  bool proseGuards = true;    // 部分, 第一卷，… and 第 inside a sentence are not headings
  bool decorations = true;    // 浮生尽之第一章, 5.第5章, ===第3章===
  bool prologue = true;       // 序章, 楔子, 后记 …
  bool numbered = true;       // headings without 第 in books that use them
  bool sharedLine = true;     // heading and first paragraph on one line
  bool standalone = true;     // standalone title lines in a book with no other scheme
  bool frontContents = true;  // a contents list at the front is not a run of headings
  bool spacing = true;        // numbered lines close together are a list; parts restart at 1
  bool lateSchemes = true;    // a numbered or title-numeral scheme that begins past the sample
  bool sections = true;       // numbered lines set off as headings inside one chapter: sections
};

}  // namespace fenmark::extended

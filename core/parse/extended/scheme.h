// The book's own chapter scheme, decided from its first lines: which shapes without 第 count as
// headings in it. A book headed with 第 keeps its numbered lists as text; a book numbered 1. 2.
// 3. gets them as chapters.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/parse/extended/candidate.h"

namespace fenmark::extended {

// The numbered shapes, which count only in a book that uses them; the arabic ones among them.
constexpr bool IsNumberedForm(Form form) { return ShapeOf(form).numbered; }
constexpr bool IsArabicForm(Form form) { return ShapeOf(form).arabic; }

struct Scheme {
  std::bitset<static_cast<std::size_t>(Form::kCount)> forms;
  std::vector<std::u16string> stems;  // the titles of kTitleNumeral headings
  bool diChapters = false;            // the book has 第 chapters
  bool standalone = false;            // standalone title lines are its chapters
  // Its numbered headings begin again at 1 after 第 chapters: they are those chapters' sections.
  bool numberedSections = false;
  // Numbered shapes whose lines are sections inside chapters of another scheme, each set off
  // like the chapter headings (indented as sectionIndented says, a blank line on both sides).
  std::bitset<static_cast<std::size_t>(Form::kCount)> sectionForms;
  bool sectionIndented = false;

  bool Accepts(const Candidate& candidate) const;
  bool HasNumbered() const { return forms.any() || sectionForms.any() || !stems.empty(); }
  // No scheme of its own: neither 第 chapters nor numbered or named shapes.
  bool IsEmpty() const { return !diChapters && !HasNumbered(); }
};

// A numbered line this many lines or fewer after the last numbered line is an item of a list:
// a list item with a short paragraph and blank lines between stands 4 lines from the next,
// while a chapter holds more than two paragraphs.
inline constexpr std::size_t kMaxListGap = 5;

// How a line stands among its neighbours: what tells a section heading from a list item or a
// paragraph indented like the body text.
struct Setting {
  bool indented = false;     // white space at the line start
  bool blankAround = false;  // a blank line before it and after it
};

// Counts the candidates of the sample, in order; line is the candidate's line number.
class SchemeTally {
 public:
  // spacing: a step must stand apart from the last number, and 1 may begin a part; sections:
  // numbered lines set off inside chapters of another scheme may be its sections.
  explicit SchemeTally(bool spacing = true, bool sections = true)
      : spacing_(spacing), sections_(sections) {}
  void Add(const Candidate& candidate, std::size_t line, Setting setting = {});
  // A line of text that is no candidate and not blank: the body's indentation.
  void AddBody(std::size_t flush, std::size_t indented) {
    flushBody_ += flush;
    indentedBody_ += indented;
  }
  // How the body text is set: indented, flush, or either (neither nearly all of it).
  enum class BodySetting { kEither, kIndented, kFlush };
  BodySetting Body() const;
  Scheme Decide() const;
  std::size_t diHeadings() const { return diHeadings_; }
  std::size_t flushBody() const { return flushBody_; }
  std::size_t indentedBody() const { return indentedBody_; }
  // The run a numbered or title-numeral candidate counts in (kNoRun for any other, or for a stem
  // past the ones followed), and the steps that run has made so far.
  static constexpr std::size_t kNoRun = SIZE_MAX;
  std::size_t RunOf(const Candidate& candidate) const;
  std::size_t StepsOf(std::size_t run) const;

 private:
  struct Run {
    std::int64_t last = -1;
    std::size_t lastLine = 0;
    std::size_t seen = 0;      // candidates, a repeat of the last number not counted
    std::size_t steps = 0;     // numbers one above the last of their shape or of any shape, or
                               // a 1 where a part begins, standing apart from the last
    std::size_t restarts = 0;  // numbers below the last of their shape
  };
  struct Stem {
    std::u16string title;
    Run run;
    bool firstIsOne = false;  // its first number was 1
  };

  // Numbered lines of one shape inside the current chapter, each set off by blank lines and
  // standing apart: 1, 2, 3 … in sequence under one chapter heading of another shape.
  struct SectionRun {
    std::int64_t last = 0;
    std::size_t lastLine = 0;
    bool seen = false;
    std::size_t steps = 0;
    bool indented = false;         // the steps' lines; all alike, or the run is broken
    bool headingIndented = false;  // the line of the chapter heading the run is under
    bool broken = false;           // a line set off like them out of sequence, or set off otherwise
    std::size_t runs = 0;          // chapters whose lines made the steps
    std::size_t brokenRuns = 0;
    std::size_t indentedRuns = 0;
  };
  void Count(Run& run, std::int64_t number, std::int64_t lastAny, std::size_t line,
             bool partBegins) const;
  void CountSection(SectionRun& run, std::int64_t number, std::size_t line, Setting setting) const;
  // A chapter heading (heading its shape): the run of each other numbered shape closes, and the
  // next one is under this heading.
  void CloseSections(bool headingIndented, Form heading);
  static void Close(SectionRun& run, bool nextHeadingIndented);

  std::array<Run, static_cast<std::size_t>(Form::kCount)> runs_{};
  std::vector<Stem> stems_;
  bool spacing_;
  std::int64_t lastAny_ = -1;
  std::size_t diChapters_ = 0;
  std::size_t diHeadings_ = 0;  // of any level
  // 第 headings after which the numbers begin again at 1: the book's parts, not its chapters;
  // those of them at the chapter level.
  std::size_t diParts_ = 0;
  std::size_t diChapterParts_ = 0;
  bool diSinceNumbered_ = false;
  Level lastDiLevel_ = Level::kChapter;
  std::size_t siteLeads_ = 0;
  bool sections_;
  std::array<SectionRun, static_cast<std::size_t>(Form::kCount)> sectionRuns_{};
  std::size_t indentedBody_ = 0;
  std::size_t flushBody_ = 0;
};

}  // namespace fenmark::extended

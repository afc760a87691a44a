// Short title lines that stand alone between blank lines, the chapter scheme of some books that
// have no other: "论荒原狼" with a blank line before and after, again and again through the book.
// Only a book with no 第, numbered or named scheme, and with such lines spread over all of it, gets
// them as headings; the spread needs the whole book observed.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/parse/extended/heading_types.h"
#include "core/text/unicode.h"

namespace fenmark::extended {

// How a title line stands apart from the text: between blank lines; with a blank line on one side
// (in a book already shown to use such titles, one may follow the author's note or run into its
// first paragraph); or, in a book that sets no line off by blank lines, between lines that end
// as prose does, in punctuation (a run of short lines, a poem's, has lines ending without).
// kApart: a blank line on one side at least, and on the other a blank line or prose (a book
// may set its titles off by a blank line before them only).
enum class SetOff { kBothSides, kApart, kOneSide, kAmongProse };
// The title a standalone line holds (trimmed), or an empty view when it is not one: two to
// kMaxStandaloneUnits units starting with an ideograph, no punctuation, set off as setOff says.
std::u16string_view StandaloneTitle(const Line& line, SetOff setOff = SetOff::kBothSides);
// The same in two steps: the title a line's text holds, whatever its neighbours; whether the
// line is set off so.
std::u16string_view StandaloneShape(std::u16string_view text);
// False only when no line that begins with first (past its white space) has StandaloneShape:
// the title starts with an ideograph, after a decoration's marks if any.
bool MayBeginStandaloneTitle(char16_t first);
// False only when no line whose last character is last has StandaloneShape: one that ends in
// punctuation other than a closing bracket (a part number's) or white space.
bool MayEndStandaloneTitle(char16_t last);
bool IsSetOff(const Line& line, SetOff setOff);
// A line of white space alone, or none. Inline: every line asks, most answer at their first unit.
inline bool IsBlankLine(std::u16string_view text) {
  for (const char16_t ch : text) {
    if (!IsTrimSpace(ch)) return false;
  }
  return true;
}

// A bare title is a few words: fifteen units hold the titles of story collections and of fan
// fiction's chapters, while a longer line without punctuation is verse or a heading of another
// shape.
inline constexpr std::size_t kMaxStandaloneUnits = 15;
// A line longer than this holds no title's shape, whatever white space and decoration stand
// around the title: told from its length alone.
inline constexpr std::size_t kMaxStandaloneLineUnits = kMaxStandaloneUnits + 8;

// Where the standalone lines of a book lie, counted in lines.
class StandaloneSpread {
 public:
  // Every line in order. standalone: it holds a StandaloneTitle set apart; heading: it is a
  // heading of a shape every book takes (第十章 雪之哀伤), which ends a gap between standalone
  // lines as they do; blank: it is blank, and counts for nothing.
  // Inline: every line of the sample passes here, in several spreads.
  void Add(bool standaloneLine, bool heading, bool blank) {
    if (blank) return;
    ++lines_;
    const bool standalone = !heading && standaloneLine;
    if (!standalone && !heading) return;
    if (count_ > 0 && lines_ - lastMark_ > widestGap_) widestGap_ = lines_ - lastMark_;
    lastMark_ = lines_;
    if (!standalone) return;
    if (count_ == 0) first_ = lines_;
    ++count_;
  }
  // Lines that are neither blank nor a title nor a heading, in a row.
  void AddOthers(std::size_t lines) { lines_ += lines; }
  std::size_t count() const { return count_; }
  // Every figure it keeps, in a fixed order.
  std::array<std::size_t, 5> Figures() const {
    return {lines_, count_, first_, widestGap_, lastMark_};
  }
  // Many of them, not too dense, from the book's start to its end at no great gaps.
  bool MakesScheme() const;

 private:
  std::size_t lines_ = 0;  // lines that are not blank
  std::size_t count_ = 0;
  std::size_t first_ = 0;
  std::size_t widestGap_ = 0;
  std::size_t lastMark_ = 0;  // the last standalone line or heading
};

}  // namespace fenmark::extended

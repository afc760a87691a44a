#include "core/detect/han_codepage.h"

#include <cstdint>

#include "core/codecs/multibyte_tables.h"
#include "core/detect/common_han_table.h"
#include "core/detect/unit_set.h"

namespace fenmark::detect {
namespace {

namespace tables = codepages::tables;

constexpr UnitSet MakeCommonSet() {
  UnitSet set{};
  for (std::size_t i = 0; i < kCommonHanCount; ++i) AddUnit(set, kCommonHan[i]);
  return set;
}

constexpr UnitSet kCommon = MakeCommonSet();

unsigned IsPrivateUse(char16_t unit) { return unit - 0xE000u <= 0xF8FFu - 0xE000u; }

struct CodePageFit {
  std::size_t pairs = 0;   // double-byte characters
  std::size_t common = 0;  // common characters
  std::size_t wrong = 0;   // unlisted pairs, stray bytes and private-use characters
};

// A wrong character costs as much as a few right ones: a text in the other code page still reads
// as common characters here and there, but it hits unlisted pairs and the user-defined rows too.
constexpr std::size_t kWrongWeight = 2;

// Below this many characters outside ASCII a sample may be a title or a banner of symbols, too
// little to tell Chinese from anything else.
constexpr std::size_t kCharactersToJudge = 48;
// Of the characters outside ASCII of Chinese text, one in four at least is common (two in five in
// the least common of the development books, classical ones included).
constexpr std::size_t kCommonShare = 4;

// The sample read in code page 936 or 950 with its tables. A lead byte at the end counts as wrong
// only when the sample is the whole text.
CodePageFit FitCodePage(unsigned codePage, const unsigned char* sample, std::size_t size,
                        bool whole) {
  const bool big5 = codePage == 950;
  const char16_t* single = big5 ? tables::kCp950Single : tables::kCp936Single;
  const char16_t* pairs = big5 ? tables::kCp950Pairs : tables::kCp936Pairs;
  CodePageFit fit;
  std::size_t i = 0;
  while (i < size) {
    const unsigned char lead = sample[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if (single[lead] != 0) {
      // '?' is an unlisted byte; a C1 control is what code page 950 makes of 0x80.
      if (single[lead] == u'?' || single[lead] < 0xA0) ++fit.wrong;
      ++i;
      continue;
    }
    if (i + 1 == size) {
      if (whole) ++fit.wrong;
      break;
    }
    const char16_t unit = pairs[(lead - tables::kLeadFirst) * 256 + sample[i + 1]];
    if (unit == 0) {
      // As a decoder does: the lead byte alone is wrong, the next byte is read afresh.
      ++fit.wrong;
      ++i;
      continue;
    }
    // Counted without branches: which way a character goes is a coin toss.
    fit.wrong += IsPrivateUse(unit);
    fit.common += HasUnit(kCommon, unit);
    ++fit.pairs;
    i += 2;
  }
  return fit;
}

}  // namespace

HanCodePage ReadHanCodePage(const unsigned char* sample, std::size_t size, bool whole) {
  const CodePageFit gbk = FitCodePage(936, sample, size, whole);
  const CodePageFit big5 = FitCodePage(950, sample, size, whole);
  // Both sides weighed without subtracting, so that nothing can wrap.
  const bool isBig5 =
      big5.common + kWrongWeight * gbk.wrong > gbk.common + kWrongWeight * big5.wrong;
  const CodePageFit& best = isBig5 ? big5 : gbk;
  // Every character outside ASCII counts, also a lead byte that found no trail (Latin-1 text's
  // accented letters, before a space or a line end).
  const std::size_t characters = best.pairs + best.wrong;
  if (characters >= kCharactersToJudge && best.common * kCommonShare < characters) {
    return HanCodePage::kNeither;
  }
  return isBig5 ? HanCodePage::kBig5 : HanCodePage::kGbk;
}

}  // namespace fenmark::detect

#include "core/detect/han_codepage.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "core/codecs/multibyte_tables.h"
#include "core/detect/common_han_table.h"
#include "core/detect/unit_set.h"
#include "core/host_order.h"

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

// A wrong character costs as much as a few right ones: a text in the other code page still reads
// as common characters here and there, but it hits unlisted pairs and the user-defined rows too.
constexpr std::size_t kWrongWeight = 2;

// Below this many characters outside ASCII a sample may be a title or a banner of symbols, too
// little to tell Chinese from anything else.
constexpr std::size_t kCharactersToJudge = 48;
// Of the characters outside ASCII of Chinese text, one in four at least is common (two in five in
// the least common of the development books, classical ones included).
constexpr std::size_t kCommonShare = 4;

// What one step of the reading finds, as bits: how far it goes (two bytes or one), and what it
// counts.
constexpr unsigned kStepsTwo = 1;
constexpr unsigned kCountsWrong = 2;
constexpr unsigned kCountsCommon = 4;
constexpr unsigned kCountsPair = 8;

// A step from a byte above ASCII that leads no pair, that the code page reads alone: '?' is an
// unlisted byte; a C1 control is what code page 950 makes of 0x80.
unsigned SingleStep(char16_t single) { return single == u'?' || single < 0xA0 ? kCountsWrong : 0; }

// A step from a lead byte onto its pair's unit (0 when the code page does not list the pair: the
// lead byte alone is wrong and goes one byte, as a decoder does, and the next is read afresh).
unsigned PairStep(char16_t unit) {
  if (unit == 0) return kCountsWrong;
  return kStepsTwo | kCountsPair | (IsPrivateUse(unit) ? kCountsWrong : 0) |
         (HasUnit(kCommon, unit) ? kCountsCommon : 0);
}

// What a step counts (its bits above kStepsTwo), as the three counts packed into one word:
// wrong, common and pairs, kFieldBits each.
constexpr unsigned kFieldBits = 21;
constexpr std::uint64_t kFieldMask = (std::uint64_t{1} << kFieldBits) - 1;
constexpr std::size_t kPackedSteps = kFieldMask;
constexpr std::array<std::uint64_t, 8> MakePackedCounts() {
  std::array<std::uint64_t, 8> counts{};
  for (unsigned bits = 0; bits < 8; ++bits) {
    const unsigned step = bits << 1;
    counts[bits] = std::uint64_t{(step & kCountsWrong) != 0} |
                   std::uint64_t{(step & kCountsCommon) != 0} << kFieldBits |
                   std::uint64_t{(step & kCountsPair) != 0} << 2 * kFieldBits;
  }
  return counts;
}
constexpr std::array<std::uint64_t, 8> kPackedCounts = MakePackedCounts();
static_assert((kCountsWrong | kCountsCommon | kCountsPair) >> 1 < 8 && kStepsTwo == 1,
              "a step's counts sit above the bit of its length");

// Every step, by the two bytes it starts at read as one word in the host's order. Built on first
// use (64 KiB a code page), row by row of the first byte: a step from an ASCII byte counts nothing
// and goes one byte, as the zeros say.
struct StepTable {
  std::array<std::uint8_t, 65536> steps{};
  StepTable(const char16_t* single, const char16_t* pairs) {
    for (unsigned lead = 0x80; lead < 256; ++lead) {
      const char16_t* row = pairs + (lead - tables::kLeadFirst) * 256;
      for (unsigned next = 0; next < 256; ++next) {
        const unsigned step = single[lead] != 0 ? SingleStep(single[lead]) : PairStep(row[next]);
        steps[kLittleEndianHost ? lead | next << 8 : lead << 8 | next] =
            static_cast<std::uint8_t>(step);
      }
    }
  }
};

const StepTable& StepTableFor(unsigned codePage) {
  if (codePage == 950) {
    static const StepTable big5(tables::kCp950Single, tables::kCp950Pairs);
    return big5;
  }
  static const StepTable gbk(tables::kCp936Single, tables::kCp936Pairs);
  return gbk;
}

}  // namespace

CodePageFit FitCodePageByWords(unsigned codePage, const unsigned char* sample, std::size_t size,
                               bool whole) {
  const bool big5 = codePage == 950;
  const std::uint8_t* steps = StepTableFor(codePage).steps.data();
  CodePageFit fit;
  std::size_t i = 0;
  while (i + 1 < size) {
    // The three counts side by side in one word, each step adding what it counts at once; a
    // stretch of kPackedSteps steps at most, so that no field overflows into the next.
    std::uint64_t packed = 0;
    const std::size_t stop = size - 1 - i > kPackedSteps ? i + kPackedSteps : size - 1;
    while (i < stop) {
      std::uint16_t word;
      std::memcpy(&word, sample + i, sizeof word);
      const unsigned step = steps[word];
      packed += kPackedCounts[step >> 1];
      i += 1 + (step & kStepsTwo);
    }
    fit.wrong += static_cast<std::size_t>(packed & kFieldMask);
    fit.common += static_cast<std::size_t>(packed >> kFieldBits & kFieldMask);
    fit.pairs += static_cast<std::size_t>(packed >> 2 * kFieldBits);
  }
  if (i + 1 == size) {
    // The last byte, with no byte after it: a lead byte there ends the sample inside a character.
    const char16_t* single = big5 ? tables::kCp950Single : tables::kCp936Single;
    const unsigned lead = sample[i];
    if (lead >= 0x80 && single[lead] != 0) {
      fit.wrong += SingleStep(single[lead]) != 0;
    } else if (lead >= 0x80 && whole) {
      ++fit.wrong;
    }
  }
  return fit;
}

CodePageFit FitCodePagePlain(unsigned codePage, const unsigned char* sample, std::size_t size,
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
      fit.wrong += SingleStep(single[lead]) != 0;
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

HanCodePage ReadHanCodePage(const unsigned char* sample, std::size_t size, bool whole) {
  const CodePageFit gbk = FitCodePageByWords(936, sample, size, whole);
  const CodePageFit big5 = FitCodePageByWords(950, sample, size, whole);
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

#include "core/parse/extended/numerals.h"

#include <algorithm>
#include <array>

#include "core/parse/extended/cjk_bits.h"
#include "core/parse/extended/lexicon.h"
#include "core/parse/heading_parser.h"

namespace fenmark::extended {
namespace {

constexpr std::size_t kNumeralCount = sizeof lexicon::kNumerals / sizeof lexicon::kNumerals[0];

// The numerals in the order of their characters, to be searched by halves: every character of
// every numeral run is looked up.
constexpr std::array<lexicon::Numeral, kNumeralCount> SortedNumerals() {
  std::array<lexicon::Numeral, kNumeralCount> sorted{};
  for (std::size_t i = 0; i < kNumeralCount; ++i) {
    std::size_t at = i;
    while (at > 0 && sorted[at - 1].ch > lexicon::kNumerals[i].ch) {
      sorted[at] = sorted[at - 1];
      --at;
    }
    sorted[at] = lexicon::kNumerals[i];
  }
  return sorted;
}
constexpr std::array<lexicon::Numeral, kNumeralCount> kSortedNumerals = SortedNumerals();

// Digit value 0-9, or the multiplier as a negative power of ten (-1 十 … -4 万); 99 otherwise.
int ChineseValue(char16_t ch) {
  const auto found =
      std::lower_bound(kSortedNumerals.begin(), kSortedNumerals.end(), ch,
                       [](const lexicon::Numeral& numeral, char16_t c) { return numeral.ch < c; });
  return found != kSortedNumerals.end() && found->ch == ch ? found->value : 99;
}

int ArabicValue(char16_t ch) { return ch <= u'9' ? ch - u'0' : ch - u'０'; }

}  // namespace

std::int64_t NumeralValue(std::u16string_view run) {
  if (run.empty() || run.size() > 12) return -1;
  if (IsArabicDigit(run[0])) {
    std::int64_t value = 0;
    for (char16_t ch : run) {
      if (!IsArabicDigit(ch)) return -1;
      value = value * 10 + ArabicValue(ch);
    }
    return value;
  }
  bool multiplied = false;
  for (char16_t ch : run) {
    const int v = ChineseValue(ch);
    if (v == 99) return -1;
    multiplied = multiplied || v < 0;
  }
  std::int64_t value = 0;
  if (!multiplied) {  // digit by digit: 三零七, 一〇一
    for (char16_t ch : run) value = value * 10 + ChineseValue(ch);
    return value;
  }
  std::int64_t section = 0;  // below 万
  std::int64_t pending = -1;
  for (char16_t ch : run) {
    const int v = ChineseValue(ch);
    if (v <= -20) {  // 廿 卅: a tens digit and its ten in one
      section += -v;
      pending = -1;
    } else if (v >= 0) {
      pending = v == 0 ? -1 : v;
    } else if (v == -4) {
      value = (value + section + (pending < 0 ? 0 : pending)) * 10000;
      section = 0;
      pending = -1;
    } else {
      std::int64_t unit = 10;
      for (int p = -1; p > v; --p) unit *= 10;
      section += (pending < 0 ? 1 : pending) * unit;
      pending = -1;
    }
  }
  return value + section + (pending < 0 ? 0 : pending);
}

}  // namespace fenmark::extended

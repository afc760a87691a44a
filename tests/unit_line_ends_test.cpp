// Every pass that finds the line ends of decoded text, held to the plain one on the same units,
// and the lines a scan cuts from them.
#include "core/text/unit_line_ends.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace fenmark {
namespace {

std::vector<std::uint32_t> Ends(const UnitLineEndPass& pass, const std::u16string& units,
                                std::size_t from, std::size_t length) {
  std::vector<std::uint32_t> ends = {7};  // what was there before is kept
  pass.find(units.data() + from, length, &ends);
  return ends;
}

TEST(UnitLineEnds, EveryPassFindsWhatThePlainOneFinds) {
  const std::vector<UnitLineEndPass> passes = AvailableUnitLineEndPasses();
  ASSERT_STREQ(passes.front().name, "plain");
  // Line ends, their neighbours (U+2028, VT, the units that share a byte with them) and text.
  const std::u16string alphabet = u"\n\r\u2029\u2028\u000B\u0A0D\u290A字";
  std::mt19937 random(2029);
  for (int round = 0; round < 2000; ++round) {
    // Every length up to a few steps of 64 units, every alignment.
    const std::size_t from = random() % 16;
    const std::size_t length = random() % 300;
    std::u16string units(from + length, u'字');
    for (char16_t& unit : units) {
      if (random() % 3 == 0) unit = alphabet[random() % alphabet.size()];
    }
    const std::vector<std::uint32_t> plain = Ends(passes.front(), units, from, length);
    for (const UnitLineEndPass& pass : passes) {
      EXPECT_EQ(Ends(pass, units, from, length), plain) << pass.name << " " << length;
    }
  }
  // A line end at every position of a block a vector step cuts.
  for (const UnitLineEndPass& pass : passes) {
    for (std::size_t at = 0; at < 130; ++at) {
      std::u16string units(130, u'字');
      units[at] = u'\u2029';
      EXPECT_EQ(Ends(pass, units, 0, units.size()),
                (std::vector<std::uint32_t>{7, static_cast<std::uint32_t>(at)}))
          << pass.name << " " << at;
    }
  }
}

}  // namespace
}  // namespace fenmark

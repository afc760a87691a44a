#include "core/detect/utf16_shape.h"

#include <cstdint>

#include "core/detect/unit_set.h"

namespace fenmark::detect {
namespace {

struct UnitRange {
  char16_t first;
  char16_t last;
};

// Characters of Chinese books: ASCII text, the symbols and letters GBK and Big5 carry, kana and
// the unified Han block. Not the rare Han of extension A, Hangul, private use, controls or
// surrogates: what bytes of GBK, Big5 or UTF-8 mostly turn into when read as UTF-16.
constexpr UnitRange kBookUnits[] = {
    {0x09, 0x0A},     {0x0D, 0x0D},     {0x20, 0x7E},     {0xA0, 0xFF},     {0x0370, 0x04FF},
    {0x2010, 0x203F}, {0x2100, 0x22FF}, {0x2460, 0x26FF}, {0x3000, 0x33FF}, {0x4E00, 0x9FFF},
    {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFFEF}};

constexpr UnitSet MakeBookUnitSet() {
  UnitSet set{};
  for (const UnitRange& r : kBookUnits) {
    AddUnits(set, r.first, r.last);
  }
  return set;
}

constexpr UnitSet kBookUnitSet = MakeBookUnitSet();

bool IsHighSurrogate(unsigned unit) { return (unit & 0xFC00) == 0xD800; }
bool IsLowSurrogate(unsigned unit) { return (unit & 0xFC00) == 0xDC00; }

// At most one unit in 16 strange, at least one in 4 telling.
constexpr std::size_t kStrangeShare = 16;
constexpr std::size_t kTellingShare = 4;
// Units between checks whether both orders have failed already.
constexpr std::size_t kStride = 1024;

// A sample of this many units or more holds a line end, U+000A or U+000D, when it is UTF-16:
// text in a double-byte code page (Shift-JIS kanji and kana read as the Han block) holds none.
constexpr std::size_t kUnitsWithALineEnd = 256;

struct Order {
  std::size_t low;          // the low byte's place in a unit
  std::size_t strange = 0;  // units no book would hold
  std::size_t next = 0;     // the next unit to look at
  std::size_t latin = 0;    // units below U+0100
};

unsigned UnitAt(const unsigned char* sample, std::size_t i, std::size_t low) {
  return sample[2 * i + low] | static_cast<unsigned>(sample[2 * i + (1 - low)]) << 8;
}

// Counts the strange units up to end (or one past it, to finish a surrogate pair).
void CountStrange(const unsigned char* sample, std::size_t end, std::size_t units, bool whole,
                  Order& order) {
  for (; order.next < end; ++order.next) {
    const unsigned unit = UnitAt(sample, order.next, order.low);
    if (!IsHighSurrogate(unit)) {
      order.strange += 1 - HasUnit(kBookUnitSet, unit);
    } else if (order.next + 1 < units) {
      if (IsLowSurrogate(UnitAt(sample, order.next + 1, order.low))) {
        ++order.next;
      } else {
        ++order.strange;
      }
    } else if (whole) {
      ++order.strange;  // a pair cut by the end of the sample is strange only if the text ends
    }
  }
}

}  // namespace

Utf16Order GuessUtf16Order(const unsigned char* sample, std::size_t size, bool whole) {
  const std::size_t units = size / 2;
  if (units == 0) return Utf16Order::kNone;
  const std::size_t maxStrange = units / kStrangeShare;

  // Two ASCII bytes read as one unit often land in the Han block (0x6162 is "ab"), so only units
  // with a zero byte or a byte of 0x80 and above show that a text is UTF-16.
  std::size_t telling = 0;
  // A byte left over at the end of a whole file counts as one strange unit.
  const std::size_t leftOver = whole ? size % 2 : 0;
  Order little{0, leftOver};
  Order big{1, leftOver};
  for (std::size_t begin = 0; begin < units; begin += kStride) {
    const std::size_t end = begin + kStride < units ? begin + kStride : units;
    for (std::size_t i = 2 * begin; i < 2 * end; i += 2) {
      const unsigned first = sample[i];
      const unsigned second = sample[i + 1];
      telling += static_cast<std::size_t>(first - 1 >= 0x7F || second - 1 >= 0x7F);
      little.latin += static_cast<std::size_t>(second == 0);
      big.latin += static_cast<std::size_t>(first == 0);
    }
    CountStrange(sample, end, units, whole, little);
    CountStrange(sample, end, units, whole, big);
    if (little.strange > maxStrange && big.strange > maxStrange) return Utf16Order::kNone;
  }
  if (telling * kTellingShare < units) return Utf16Order::kNone;
  const auto reads = [units, maxStrange](const Order& order) {
    return order.strange <= maxStrange && (units < kUnitsWithALineEnd || order.latin > 0);
  };
  const bool asLittle = reads(little);
  const bool asBig = reads(big);
  // A tie goes to little-endian, the order Windows writes.
  if (asLittle && (!asBig || little.strange <= big.strange)) return Utf16Order::kLittleEndian;
  if (asBig) return Utf16Order::kBigEndian;
  return Utf16Order::kNone;
}

}  // namespace fenmark::detect

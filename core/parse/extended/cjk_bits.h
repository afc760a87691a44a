// Sets of UTF-16 units as one bit each, built at compile time, so that a line's first character
// is looked up with one load: CjkBits for CJK ideographs (U+4E00..U+9FFF), UnitBits for any unit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fenmark::extended {

template <char32_t Base, char32_t End>
class RangeBits {
 public:
  static constexpr char32_t kBase = Base;
  static constexpr char32_t kEnd = End;
  static constexpr std::size_t kWords = (kEnd - kBase) / 64;

  static constexpr bool InRange(char16_t ch) { return ch >= kBase && ch < kEnd; }

  constexpr RangeBits() = default;
  constexpr explicit RangeBits(std::u16string_view members) { Add(members); }

  // Units outside the range are left out.
  constexpr RangeBits& Add(std::u16string_view members) {
    for (char16_t ch : members) Add(ch);
    return *this;
  }
  constexpr RangeBits& Add(char16_t ch) {
    if (InRange(ch)) {
      const std::size_t i = static_cast<std::size_t>(ch - kBase);
      bits_[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    return *this;
  }

  // ch must be in the range.
  constexpr bool Has(char16_t ch) const {
    const std::size_t i = static_cast<std::size_t>(ch - kBase);
    return ((bits_[i / 64] >> (i % 64)) & 1) != 0;
  }

 private:
  std::array<std::uint64_t, kWords> bits_{};
};

class CjkBits : public RangeBits<0x4E00, 0xA000> {
 public:
  using RangeBits::RangeBits;
  static constexpr bool IsIdeograph(char16_t ch) { return InRange(ch); }
};

using UnitBits = RangeBits<0, 0x10000>;

}  // namespace fenmark::extended

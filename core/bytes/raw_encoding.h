// What a scan needs to know of a book's own encoding to work on its bytes without decoding
// them: the bytes of its line ends and of the heading marker, where the decoder cuts a block,
// and the character a line begins with. Found by asking the decoder itself (every byte string
// that decodes to a character the scan looks for), so that the bytes and the decoded text can
// never disagree.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bytes/byte_search.h"
#include "core/codecs/multibyte_tables.h"
#include "core/decode/block_codec.h"

namespace fenmark {

class RawEncoding {
 public:
  // GBK, Big5 and UTF-8 (code pages 936, 950, 65001); null for other codecs, which are
  // decoded whole.
  static const RawEncoding* For(const BlockCodec& codec);

  unsigned codePage() const { return codePage_; }
  // The most bytes one decoded unit comes from.
  std::size_t maxUnitBytes() const { return maxUnitBytes_; }
  // LF, CR and the paragraph separator.
  const ByteNeedles& lineEnds() const { return lineEnds_; }
  // The paragraph separator's bytes (none in GBK and Big5).
  const ByteNeedles& paragraphSeparators() const { return paragraphSeparators_; }
  // The bytes of the line end at bytes[at], one found by lineEnds (CR LF as one), within size.
  std::size_t LineEndBytes(const unsigned char* bytes, std::size_t size, std::size_t at) const {
    if (bytes[at] == '\n') return 1;  // nearly every line: no call
    return OtherLineEndBytes(bytes, size, at);
  }
  // The heading marker 第.
  const ByteNeedles& markers() const { return markers_; }
  // Whether the decoded unit before bytes[at] may be one that lets a legacy heading begin
  // (LF, U+2029, a space, a colon, the 文 of 正文), judged from the bytes before at.
  bool MayFollowLeadIn(const unsigned char* bytes, std::size_t at) const;

  // The bytes of bytes[0, size) that the decoder keeps when a block ends there: a character cut
  // by the end is left for the next block. 0 when it keeps none of them.
  std::size_t KeptBytes(const unsigned char* bytes, std::size_t size) const;
  // Whether the bytes end inside a character.
  bool EndsInsideCharacter(const unsigned char* bytes, std::size_t size) const;

  // The well-formed character that bytes[0, size) begin with, as the decoder gives it, and its
  // bytes; false when they begin with anything else (an ill-formed or unlisted sequence, or a
  // character outside the Basic Multilingual Plane).
  bool FirstChar(const unsigned char* bytes, std::size_t size, char16_t* ch,
                 std::size_t* length) const {
    if (size == 0) return false;
    if (bytes[0] < 0x80) {
      *ch = bytes[0];
      *length = 1;
      return true;
    }
    if (pairs_ != nullptr) {
      // GBK, Big5: the code page's table of its pairs.
      if (size < 2 || bytes[0] < codepages::tables::kLeadFirst ||
          bytes[0] > codepages::tables::kLeadLast)
        return false;
      const char16_t unit =
          pairs_[static_cast<std::size_t>(bytes[0] - codepages::tables::kLeadFirst) * 0x100 +
                 bytes[1]];
      *ch = unit;
      *length = 2;
      return unit != 0;
    }
    return FirstUtf8Char(bytes, size, ch, length);
  }

 private:
  explicit RawEncoding(unsigned codePage);
  std::size_t OtherLineEndBytes(const unsigned char* bytes, std::size_t size, std::size_t at) const;
  static bool FirstUtf8Char(const unsigned char* bytes, std::size_t size, char16_t* ch,
                            std::size_t* length);
  bool ready_ = false;  // false when a character the scan looks for has too many encodings

  unsigned codePage_;
  std::size_t maxUnitBytes_;
  ByteNeedles lineEnds_;
  ByteNeedles paragraphSeparators_;
  ByteNeedles markers_;
  ByteNeedles leadIns_;  // the lead-ins of more than one byte
  // GBK and Big5: the character each pair of a lead byte and a trail decodes to, 0 where the pair
  // is not listed (the generated table the decoder reads).
  const char16_t* pairs_ = nullptr;
};

}  // namespace fenmark

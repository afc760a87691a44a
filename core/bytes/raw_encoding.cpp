/*
 * Builds, once for each supported code page, the byte patterns of the characters a scan looks for,
 * then answers questions about raw bytes from them. The constructor encodes each character, keeps
 * the bytes only if they decode back to it, and files them in needle sets. For hands out the
 * finished object, or null when building failed, so the set-up must succeed before any query runs.
 * The queries only read these sets and the bytes passed in.
 */
#include "core/bytes/raw_encoding.h"

#include <string>
#include <vector>

#include "core/codecs/codepages.h"
#include "core/parse/heading_parser.h"

namespace fenmark {
namespace {

// The bytes the encoder gives ch, when the decoder gives them back as ch alone. (That no other
// bytes decode to ch is checked over each code page's whole repertoire by the tests.)
std::vector<std::string> EncodingsOf(unsigned codePage, char16_t ch) {
  std::vector<std::string> found;
  char bytes[4];
  const int size = codepages::EncodeMultiByte(codePage, &ch, 1, bytes, 4);
  // No encoding is a valid result: the character then adds no needle, and AddAll still succeeds on
  // the empty list.
  if (size <= 0) return found;
  char16_t units[4];
  std::size_t count = 0;
  std::vector<codepages::IrregularUnit> irregular;
  // The round trip drops a substitute the encoder may have chosen, whose bytes would otherwise
  // match some other character.
  if (codepages::DecodeBlock(codePage, reinterpret_cast<const unsigned char*>(bytes),
                             static_cast<std::size_t>(size), units, &count, &irregular) &&
      count == 1 && units[0] == ch && irregular.empty()) {
    found.emplace_back(bytes, static_cast<std::size_t>(size));
  }
  return found;
}

bool AddAll(ByteNeedles& needles, const std::vector<std::string>& encodings) {
  for (const std::string& bytes : encodings) {
    if (!needles.Add(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {
      return false;
    }
  }
  return true;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// A well-formed UTF-8 sequence of two or three bytes.
bool FirstUtf8(const unsigned char* bytes, std::size_t size, char16_t* ch, std::size_t* length) {
  const unsigned lead = bytes[0];
  // A lead of C0 or C1 could only spell a value below 0x80 in two bytes, which is ill-formed, so
  // the range starts at C2.
  if (lead >= 0xC2 && lead <= 0xDF && size >= 2 && IsContinuation(bytes[1])) {
    *ch = static_cast<char16_t>((lead & 0x1F) << 6 | (bytes[1] & 0x3F));
    *length = 2;
    return true;
  }
  if (lead >= 0xE0 && lead <= 0xEF && size >= 3 && IsContinuation(bytes[1]) &&
      IsContinuation(bytes[2])) {
    const unsigned value = (lead & 0x0F) << 12 | (bytes[1] & 0x3F) << 6 | (bytes[2] & 0x3F);
    // Three bytes must not spell a value that fits in two, nor a surrogate. E2 80 A9 gives 0x2000
    // | 0 | 0x29 = U+2029 and passes; E0 80 80 gives 0 and fails.
    if (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF)) return false;
    *ch = static_cast<char16_t>(value);
    *length = 3;
    return true;
  }
  return false;
}

}  // namespace

RawEncoding::RawEncoding(unsigned codePage)
    : codePage_(codePage), maxUnitBytes_(codePage == kCodePageUtf8 ? 3 : 2) {
  const unsigned char lf = '\n';
  const unsigned char cr = '\r';
  // The chain stops at the first set that overflows, leaving later ones empty. Only the heading
  // marker must have an encoding.
  ready_ = lineEnds_.Add(&lf, 1) && lineEnds_.Add(&cr, 1) &&
           AddAll(lineEnds_, EncodingsOf(codePage, u'\u2029')) &&
           AddAll(paragraphSeparators_, EncodingsOf(codePage, u'\u2029')) &&
           AddAll(markers_, EncodingsOf(codePage, kHeadingMarker)) &&
           AddAll(leadIns_, EncodingsOf(codePage, u'\u2029')) &&
           AddAll(leadIns_, EncodingsOf(codePage, u'\uFF1A')) &&
           AddAll(leadIns_, EncodingsOf(codePage, u'文')) && markers_.count > 0;
  // For UTF-8 pairs_ stays null, which is how FirstChar knows to decode the sequence itself.
  if (codePage == kCodePageGbk) pairs_ = codepages::tables::kCp936Pairs;
  if (codePage == kCodePageBig5) pairs_ = codepages::tables::kCp950Pairs;
}

const RawEncoding* RawEncoding::For(const BlockCodec& codec) {
  if (codec.kind != BlockCodec::Kind::kMultiByte) return nullptr;
  const RawEncoding* encoding = nullptr;
  switch (codec.codePage) {
    case kCodePageGbk: {
      // Built on the first call and kept until exit, so callers may hold the pointer.
      static const RawEncoding gbk(kCodePageGbk);
      encoding = &gbk;
      break;
    }
    case kCodePageBig5: {
      static const RawEncoding big5(kCodePageBig5);
      encoding = &big5;
      break;
    }
    case kCodePageUtf8: {
      static const RawEncoding utf8(kCodePageUtf8);
      encoding = &utf8;
      break;
    }
    default:
      return nullptr;
  }
  return encoding->ready_ ? encoding : nullptr;
}

bool RawEncoding::MayFollowLeadIn(const unsigned char* bytes, std::size_t at) const {
  if (at == 0) return true;
  const unsigned char before = bytes[at - 1];
  if (before == '\n' || before == ' ' || before == ':') return true;
  for (std::size_t n = 0; n < leadIns_.count; ++n) {
    const std::size_t size = leadIns_.needles[n].size;
    // The needle is compared where it would end just before at; size <= at keeps the read from
    // starting before bytes.
    if (size <= at && leadIns_.StartsAt(bytes + at - size, size, 0)) return true;
  }
  return false;
}

std::size_t RawEncoding::OtherLineEndBytes(const unsigned char* bytes, std::size_t size,
                                           std::size_t at) const {
  // A CR in the last place within size counts as one byte, as nothing after it may be read.
  if (bytes[at] == '\r') return at + 1 < size && bytes[at + 1] == '\n' ? 2 : 1;
  const std::size_t matched = lineEnds_.MatchAt(bytes, size, at);
  return matched != 0 ? matched : 1;
}

bool RawEncoding::EndsInsideCharacter(const unsigned char* bytes, std::size_t size) const {
  return codepages::EndsInsideCharacter(codePage_, reinterpret_cast<const char*>(bytes), size);
}

// With 41 E7 AC in UTF-8, lengths 3 and 2 end inside a character, so 1 is returned.
std::size_t RawEncoding::KeptBytes(const unsigned char* bytes, std::size_t size) const {
  // As the block decoder does: give bytes back until the rest ends on a character's end.
  for (std::size_t kept = size; kept > 0; --kept) {
    if (!EndsInsideCharacter(bytes, kept)) return kept;
  }
  return 0;
}

bool RawEncoding::FirstUtf8Char(const unsigned char* bytes, std::size_t size, char16_t* ch,
                                std::size_t* length) {
  return FirstUtf8(bytes, size, ch, length);
}

}  // namespace fenmark

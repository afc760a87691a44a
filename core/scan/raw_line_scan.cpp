#include "core/scan/raw_line_scan.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes/line_end_index.h"
#include "core/bytes/needle_near.h"
#include "core/bytes/raw_text.h"
#include "core/decode/block_decoder.h"
#include "core/parse/extended/line_gate.h"
#include "core/parse/extended/line_split.h"
#include "core/read/byte_window.h"
#include "core/scan/book_lines.h"
#include "core/text/unicode.h"

// The few lines that need more of the gate are asked out of line, so that the test of every
// line stays short.
#if defined(__GNUC__) || defined(__clang__)
#define FENMARK_OUT_OF_LINE __attribute__((noinline))
#else
#define FENMARK_OUT_OF_LINE
#endif

namespace fenmark {
namespace {

// A line this much shorter than a block is decoded whole by the decoding scan wherever its
// blocks fall: a block that cuts it (inside a character, or after a CR that may begin a CR LF)
// is followed by one that starts with it. Longer lines are followed block by block as it does.
constexpr std::size_t kShortLineBytes = kBlockBytes - 8;
// The last bytes that tell whether a book ends inside a character.
constexpr std::size_t kTailBytes = 4096;

// The line ends the walk finds, in the book's bytes.
LineEndBytes LineEndsOf(const RawEncoding& encoding) {
  LineEndBytes ends;
  // Every raw encoding's line ends have this shape (the tests check it).
  LineEndBytes::From(encoding.lineEnds(), &ends);
  return ends;
}

// The bytes of U+3000 in a code page, none for one not listed.
std::string_view IdeographicSpace(unsigned codePage) {
  switch (codePage) {
    case kCodePageUtf8:
      return "\xE3\x80\x80";
    case kCodePageGbk:
      return "\xA1\xA1";
    case kCodePageBig5:
      return "\xA1\x40";
    default:
      return {};
  }
}

// What begins a shared line's break in a code page whose U+3000 is space; none without one.
std::optional<BreakStarts> BreakStartsOf(std::string_view space) {
  if (space.empty()) return std::nullopt;
  const std::string two = std::string(space) + std::string(space);
  BreakStarts starts;
  std::copy(two.begin(), two.begin() + 3, starts.pair);
  return starts;
}

// What the first pass counts of a line that is no candidate.
enum class Plain : unsigned char { kBlank, kFlush, kIndented };

struct RawLine {
  std::uint64_t start = 0;
  std::uint64_t end = 0;   // its line end's first byte, or the book's end
  std::uint64_t next = 0;  // the next line's first byte
  std::uint64_t number = 0;
  bool candidate = false;
  Plain plain = Plain::kBlank;  // when no candidate
  bool decoded = false;
  // Once decoded: its text as the decoding scan gives it, cut to kMaxLineText, in block (whose
  // map counts the text's bytes).
  std::u16string_view text;
  DecodedBlock block;
};

// The walk over every line, for either pass: the first (headings null) gives the rules every
// line that may be a candidate or a bare title at Observe and counts the rest by their kind; the
// second gives Next the lines its gate lets through and Skips the rest.
class RawLineWalker {
 public:
  RawLineWalker(ByteSource& book, const BookLayout& layout, const RawEncoding& encoding,
                extended::Rules& rules, ExtendedHeadings* headings, HeadingSink* pacing,
                SampleCandidates* record, const SampleCandidates* sample)
      : window_(book),
        size_(book.Size()),
        layout_(layout),
        encoding_(encoding),
        rules_(rules),
        headings_(headings),
        pacing_(pacing),
        observe_(headings == nullptr),
        record_(record),
        sample_(sample),
        utf8_(encoding.codePage() == kCodePageUtf8),
        space_(IdeographicSpace(encoding.codePage())),
        spaceWord_(
            space_.size() >= 2
                ? BytesAt(reinterpret_cast<const unsigned char*>(space_.data()), space_.size())
                : 0),
        breaks_(BreakStartsOf(space_)),
        lineEnds_(LineEndsOf(encoding)) {
    none_.decoded = true;
    nextPace_ = layout_.textStart + kBlockBytes;
    // A book in memory is at hand whole from the start.
    if (window_.Holds(0, size_)) lineEnds_.Reset(window_.At(0), 0, size_);
  }

  ScanStatus Run() {
    // Paced as the decoding scan is, once for every block's worth of bytes.
    if (pacing_ != nullptr) pacing_->BeforeBlock(0);
    for (std::uint64_t at = layout_.textStart; at < size_;) {
      if (current_ != nullptr && !current_->candidate) {
        at = WalkPlainLines(at);
        // The walk took a candidate as the current line, or left a line that needs more.
        if (at >= size_ || current_->candidate) continue;
      }
      Pace(at);
      RawLine& line = slots_[free_];
      line.decoded = false;
      line.number = number_;
      if (!Find(at, line)) return ScanStatus::kReadFailed;
      if (current_ != nullptr && !current_->candidate) {
        Retire(current_->plain);  // most lines: not worth a call
      } else if (current_ != nullptr) {
        const ScanStatus status = Judge(*previous_, *current_, line);
        if (status != ScanStatus::kDone) return status;
      }
      Advance(line);
      at = line.next;
    }
    if (record_ != nullptr) {
      // The last line may be cut by the sample's end: the record speaks for the lines before it.
      record_->end = current_ != nullptr ? current_->start : layout_.textStart;
      if (record_->starts.size() > SampleCandidates::kMaxStarts) {
        record_->starts = {};
        record_->end = layout_.textStart;
      }
    }
    const ScanStatus last =
        current_ != nullptr ? Judge(*previous_, *current_, none_) : ScanStatus::kDone;
    if (observe_) rules_.ObservePlain(plainLines_[0], plainLines_[1], plainLines_[2]);
    return last;
  }

 private:
  // The pacing for a line that starts at at.
  void Pace(std::uint64_t at) {
    if (at < nextPace_) return;
    const std::uint64_t block = (at - layout_.textStart) / kBlockBytes;
    nextPace_ = layout_.textStart + (block + 1) * kBlockBytes;
    if (pacing_ != nullptr) pacing_->BeforeBlock(block);
  }

  // Whether the gate is to be asked of the line that starts at start (the second pass's): not of
  // a line of the sample that the first pass took for no candidate. The first pass's candidates
  // are recorded here.
  bool MayBeCandidate(std::uint64_t start) {
    if (sample_ == nullptr || start >= sample_->end) return true;
    const std::vector<std::uint64_t>& starts = sample_->starts;
    while (nextSample_ < starts.size() && starts[nextSample_] < start) ++nextSample_;
    return nextSample_ < starts.size() && starts[nextSample_] == start;
  }
  void Record(const RawLine& line) {
    if (record_ != nullptr && line.candidate &&
        record_->starts.size() <= SampleCandidates::kMaxStarts)
      record_->starts.push_back(line.start);
  }

  // A line that is no candidate, left behind: skipped in the second pass, counted in the first.
  void Retire(Plain plain) {
    ++skipped_;
    if (observe_) ++plainLines_[static_cast<std::size_t>(plain)];
  }

  // line, just found, becomes the current line.
  void Advance(RawLine& line) {
    previous_ = current_ != nullptr ? current_ : &none_;
    current_ = &line;
    free_ = free_ == 2 ? 0 : free_ + 1;
    ++number_;
  }

  // The lines after the current one, which is no candidate, walked in one tight loop while
  // they are short and their block's worth of bytes is at hand (as Find needs them): each costs
  // the search of its end in the index and the gate's look at its first bytes. A line that the
  // gate turns away only replaces the current one (nothing is judged beside it); the first
  // candidate becomes the current line as Run makes it. Returns the start of the next line to
  // find, which is a line that needs more (a long one, or one whose bytes are not at hand) when
  // the current line is still no candidate.
  std::uint64_t WalkPlainLines(std::uint64_t at) {
    const std::uint64_t first = number_;
    std::uint64_t number = first;
    // The last line walked, kept here and written to the current line once, on the way out.
    std::uint64_t lastStart = 0;
    std::uint64_t lastEnd = 0;
    std::uint64_t lastNext = 0;
    Plain lastPlain = current_->plain;
    auto finish = [&] {
      if (number != first) {
        RawLine& plain = *current_;
        plain.start = lastStart;
        plain.end = lastEnd;
        plain.next = lastNext;
        plain.number = number - 1;
        plain.plain = lastPlain;
        plain.decoded = false;
      }
      number_ = number;
    };
    for (;;) {
      const std::uint64_t windowEnd = window_.End();
      std::uint64_t stop = windowEnd;
      if (windowEnd < size_) stop = windowEnd >= kBlockBytes ? windowEnd - kBlockBytes : 0;
      const std::uint64_t walkEnd = stop;
      if (nextPace_ < stop) stop = nextPace_;
      const unsigned char* bytes = at < stop ? window_.At(at) : nullptr;
      while (at < stop) {
        std::uint64_t end = at;
        std::uint64_t next = at + 1;
        Plain plain = Plain::kBlank;
        if (bytes[0] == '\n') {
          // blank
        } else if (bytes[0] == '\r' && next < windowEnd && bytes[1] == '\n') {
          next = at + 2;
        } else {
          const std::uint64_t shortEnd = std::min<std::uint64_t>(size_, at + kShortLineBytes + 1);
          end = lineEnds_.Next(at, shortEnd);
          if (end == shortEnd && size_ - at > kShortLineBytes) {
            finish();
            return at;  // a long line
          }
          const auto size = static_cast<std::size_t>(end - at);
          const auto readable =
              static_cast<std::size_t>(std::min<std::uint64_t>(size_, at + kBlockBytes) - at);
          next = end < size_ ? end + encoding_.LineEndBytes(bytes, readable, size) : size_;
          if (MayBeCandidate(at) && IsCandidate(bytes, size, readable, &plain)) {
            finish();
            RawLine& line = slots_[free_];
            line.start = at;
            line.end = end;
            line.next = next;
            line.number = number;
            line.candidate = true;
            line.decoded = false;
            Record(line);
            Retire(lastPlain);  // the current line, which it replaces
            Advance(line);
            return next;
          }
        }
        // The line before it is left behind (the current one first).
        Retire(lastPlain);
        lastPlain = plain;
        lastStart = at;
        lastEnd = end;
        lastNext = next;
        ++number;
        bytes += next - at;
        at = next;
      }
      if (at >= walkEnd) {
        finish();
        return at;
      }
      Pace(at);
    }
  }

  // Before the window moves on: the lines still to be judged, or to stand beside one that is,
  // are decoded while their bytes are at hand.
  bool Load(std::uint64_t from, std::uint64_t to) {
    if (window_.Holds(from, to)) return true;
    if (current_ != nullptr) {
      if (current_->candidate) Decode(*previous_);
      Decode(*current_);
    }
    if (!window_.Load(from, to)) return false;
    lineEnds_.Reset(window_.At(from), from, window_.End());
    return true;
  }

  // The line that starts at start: its end, the next line's start, and whether it is a
  // candidate. A long line is decoded here.
  bool Find(std::uint64_t start, RawLine& line) {
    line.start = start;
    if (FindBlank(start, line)) return true;
    const std::uint64_t limit = std::min<std::uint64_t>(size_, start + kBlockBytes);
    if (!Load(start, limit)) return false;
    const unsigned char* bytes = window_.At(start);
    const std::uint64_t shortEnd = std::min<std::uint64_t>(size_, start + kShortLineBytes + 1);
    const std::uint64_t end = lineEnds_.Next(start, shortEnd);
    if (end < shortEnd || size_ - start <= kShortLineBytes) {
      const auto size = static_cast<std::size_t>(end - start);
      line.end = end;
      line.next = end < size_ ? end + encoding_.LineEndBytes(
                                          bytes, static_cast<std::size_t>(limit - start), size)
                              : size_;
      line.candidate =
          MayBeCandidate(start) &&
          IsCandidate(bytes, size, static_cast<std::size_t>(limit - start), &line.plain);
      Record(line);
      return true;
    }
    line.candidate = true;  // whatever the first pass made of it: no record is asked
    return FindLong(line);
  }

  // A blank line (LF or CR LF right at its start, half the lines of some books) whose bytes are
  // at hand, told from those bytes alone: no search of the index, no gate, and the window is left
  // where it is (the next line that is not blank moves it as it would have).
  bool FindBlank(std::uint64_t start, RawLine& line) {
    if (!window_.Holds(start, start + 1)) return false;
    const unsigned char first = *window_.At(start);
    std::uint64_t next = start + 1;
    if (first == '\r') {
      if (!window_.Holds(start, start + 2) || window_.At(start)[1] != '\n') return false;
      next = start + 2;
    } else if (first != '\n') {
      return false;
    }
    line.end = start;
    line.next = next;
    line.candidate = false;
    line.plain = Plain::kBlank;
    return true;
  }

  // Whether the rules' gate may let the line bytes[0, size) through (in the first pass, the gate
  // at its widest, or a bare title's shape); bytes[0, readable) are at hand. Its first character
  // and its length turn away most lines, told here; the rest of the gate is asked out of line.
  // *plain: the line's kind when it is no candidate.
  bool IsCandidate(const unsigned char* bytes, std::size_t size, std::size_t readable,
                   Plain* plain) const {
    std::size_t at = SkipCommonIndent(bytes, size);
    char16_t first = 0;
    for (;;) {
      if (at == size) {  // indent alone
        *plain = Plain::kBlank;
        return false;
      }
      std::size_t length = 0;
      // What the decoding alone can tell is left to the rules.
      if (!FirstChar(bytes + at, size - at, &first, &length)) return true;
      if (!extended::IsIndentSpace(first)) break;
      at += length;
    }
    *plain = at > 0 ? Plain::kIndented : Plain::kFlush;
    // Divided by a constant, not by the encoding's figure: this runs on every line.
    const std::size_t minUnits = utf8_ ? (size - at + 2) / 3 : (size - at + 1) / 2;
    const bool gate = extended::MayStartHeading(first, minUnits) &&
                      PassesRestOfGate(bytes + at, size - at, readable - at, first, minUnits);
    if (gate || !observe_) return gate;
    return !IsPlainToObserve(bytes, size, at, first);
  }

  // For the first pass, a line bytes[0, size), first after its indent bytes[0, at), that the
  // widest gate turns away: whether Observe takes it for a plain line of the kind its first
  // character tells, as no line that may be blank past its indent, that holds a bare title's
  // shape or that is longer than the text the decoding scan keeps of a line is.
  FENMARK_OUT_OF_LINE bool IsPlainToObserve(const unsigned char* bytes, std::size_t size,
                                            std::size_t at, char16_t first) const {
    if (size > kMaxLineText || IsTrimSpace(first)) return false;
    if (!rules_.options().standalone) return true;
    // No more units than a title's shape may have, at most maxUnitBytes bytes each.
    if (size > extended::kMaxStandaloneLineUnits * encoding_.maxUnitBytes()) return true;
    if (!extended::MayBeginStandaloneTitle(first)) return true;
    return !MayEndWith(bytes + at, size - at, extended::MayEndStandaloneTitle);
  }

  // Past the commonest indents that begin bytes[0, size), by their bytes: spaces and TABs (one
  // byte in every code page) and U+3000, compared as one word. The indent loop of IsCandidate
  // takes any other.
  std::size_t SkipCommonIndent(const unsigned char* bytes, std::size_t size) const {
    const std::size_t spaceBytes = space_.size();
    std::size_t at = 0;
    // Four spaces at once: the indent of many books' every paragraph.
    while (size - at >= 4 && std::memcmp(bytes + at, "    ", 4) == 0) at += 4;
    for (;;) {
      if (at < size && (bytes[at] == ' ' || bytes[at] == '\t')) {
        ++at;
      } else if (spaceBytes > 0 && size - at >= spaceBytes &&
                 BytesAt(bytes + at, spaceBytes) == spaceWord_) {
        at += spaceBytes;
      } else {
        return at;
      }
    }
  }

  // bytes[0, count) (count 2 or 3) as one word, the first byte lowest.
  static std::uint32_t BytesAt(const unsigned char* bytes, std::size_t count) {
    const std::uint32_t two = bytes[0] | std::uint32_t{bytes[1]} << 8;
    return count == 2 ? two : two | std::uint32_t{bytes[2]} << 16;
  }

  // The gate after the first character, for a line bytes[0, size) that begins with it and that
  // its first character and length do not turn away; bytes[0, readable) are at hand.
  FENMARK_OUT_OF_LINE bool PassesRestOfGate(const unsigned char* bytes, std::size_t size,
                                            std::size_t readable, char16_t first,
                                            std::size_t minUnits) const {
    const std::size_t unitBytes = encoding_.maxUnitBytes();
    const std::size_t window = std::min(size, extended::kMarkerWindow * unitBytes);
    if (!extended::NeedsShortLineTest(first)) {
      const bool mayBeShort = !extended::NeedsLongLineTest(first, minUnits);
      if (mayBeShort && BeginsStartersShape(bytes, size, first)) return true;
      if (HasMarker(bytes, window, readable)) return true;
      if (MayHoldBreak(bytes, std::min(size, extended::kBreakWindow * unitBytes), readable)) {
        return true;
      }
      // A line that may be short and begins no shape of its starter: its end, as below.
      if (!mayBeShort) return false;
    } else if (HasMarker(bytes, window, readable)) {
      return true;
    }
    if (!extended::ShortLineEndMatters(first)) return false;
    const bool schemeNumerals = observe_ || rules_.TitleNumerals();
    // The line's end read back once, each last character it may have asked both questions; the
    // bytes before a numeral last are looked at only then.
    return MayEndWith(bytes, size, [&](char16_t last) {
      const bool endsInNumeral = extended::IsNumeral(last);
      const bool titleNumerals =
          schemeNumerals && endsInNumeral && !EndsInDigitsAfterAMark(bytes, size);
      return extended::ShortLineMayHoldHeading(false, extended::IsPrologueEnd(last),
                                               titleNumerals && endsInNumeral, titleNumerals);
    });
  }

  // extended::BeginsStartersShape for the line bytes[0, size) (after its indent) that starts
  // with first: as few of its first characters decoded as tell (a numeral run and the mark
  // after it, or a word's length); true where they cannot be decoded.
  bool BeginsStartersShape(const unsigned char* bytes, std::size_t size, char16_t first) const {
    if (!extended::IsShapedStarter(first)) return true;
    const bool digits = extended::IsArabicDigit(first);
    const bool numeral = digits || extended::kNumeralStarters.Has(first);
    const std::size_t want = numeral ? extended::kStartLookUnits : extended::kStartWordUnits;
    char16_t start[extended::kStartLookUnits];
    std::size_t count = 0;
    std::size_t at = 0;
    while (count < want && at < size) {
      std::size_t length = 0;
      if (!FirstChar(bytes + at, size - at, &start[count], &length)) return true;
      at += length;
      ++count;
      const char16_t last = start[count - 1];
      if (numeral && !(digits ? extended::IsArabicDigit(last) : extended::IsChineseNumeral(last)))
        break;
    }
    return extended::BeginsStartersShape(std::u16string_view(start, count), at == size);
  }

  // Whether the line bytes[0, size) ends, trailing spaces aside, in ASCII digits after an ASCII
  // mark that is no white space (a date, a time, a count: 2007-11-16, 12:00, 字数:3000), as no
  // title numeral does (extended::EndsLikeTitleNumeral). A byte below 0x40 is ASCII in every
  // raw encoding, no trail byte being that low; one above may end a wide character (a full-width
  // digit, U+3000 in Big5), and is left to the rules.
  static bool EndsInDigitsAfterAMark(const unsigned char* bytes, std::size_t size) {
    std::size_t end = size;
    while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\t')) --end;
    std::size_t run = end;
    while (run > 0 && bytes[run - 1] >= '0' && bytes[run - 1] <= '9') --run;
    if (run == end || run == 0) return false;
    const unsigned char before = bytes[run - 1];
    return before < 0x40 && before != ' ' && before != '\t';
  }

  // Whether a marker begins in bytes[0, size) and ends there; bytes[0, readable) are at hand.
  // The window is a few dozen bytes after a line's indent, shorter than a search's setup pays
  // for.
  bool HasMarker(const unsigned char* bytes, std::size_t size, std::size_t readable) const {
    const ByteNeedles& markers = encoding_.markers();
    if (markers.count != 1 || size > kNearPositions) return FindNeedle(bytes, size, markers) < size;
    return HasNeedleNear(bytes, size, readable, markers.needles[0]);
  }

  // The encoding's FirstChar, with the commonest first character of a UTF-8 line, three bytes
  // that cannot be overlong or a surrogate (leads E1-EC, EE, EF), read here.
  bool FirstChar(const unsigned char* bytes, std::size_t size, char16_t* ch,
                 std::size_t* length) const {
    if (utf8_ && size >= 3) {
      const unsigned lead = bytes[0];
      if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && (bytes[1] & 0xC0) == 0x80 &&
          (bytes[2] & 0xC0) == 0x80) {
        *ch =
            static_cast<char16_t>((lead & 0x0F) << 12 | (bytes[1] & 0x3F) << 6 | (bytes[2] & 0x3F));
        *length = 3;
        return true;
      }
    }
    return encoding_.FirstChar(bytes, size, ch, length);
  }

  // False only when no shared line's break (HasBreakNear) surely begins in bytes[0, size), of
  // which bytes[0, readable) are at hand: no TAB, three spaces, or the first bytes of two U+3000
  // in the book's code page (breaks_). In GBK and Big5 those bytes may also stand across two other
  // characters; that only lets a line through.
  bool MayHoldBreak(const unsigned char* bytes, std::size_t size, std::size_t readable) const {
    return !breaks_ || BreakBegins(bytes, size, readable, *breaks_);
  }

  // False only when the line's last character, trailing white space aside, is known and fails
  // ends. UTF-8 is read back to the last character's first byte; in GBK and Big5, where a
  // character's start is not known from behind, a last byte below 0x80 may stand alone or end a
  // pair, and both are asked.
  template <typename Ends>
  bool MayEndWith(const unsigned char* bytes, std::size_t size, Ends&& ends) const {
    std::size_t end = size;
    if (encoding_.codePage() != kCodePageUtf8) {
      while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\t')) --end;
      if (end == 0) return true;
      const unsigned char last = bytes[end - 1];
      char16_t pair = 0;
      std::size_t length = 0;
      const bool paired =
          end >= 2 && encoding_.FirstChar(bytes + end - 2, 2, &pair, &length) && length == 2;
      if (paired && extended::IsIndentSpace(pair)) return true;
      if (last >= 0x80 && !paired) return true;
      return (paired && ends(pair)) || ends(last < 0x80 ? char16_t{last} : u'?');
    }
    for (;;) {
      std::size_t start = end;
      while (start > 0 && end - start < 3 && (bytes[start - 1] & 0xC0) == 0x80) --start;
      if (start == 0) return true;
      --start;
      char16_t ch = 0;
      std::size_t length = 0;
      if (!FirstChar(bytes + start, end - start, &ch, &length) || length != end - start) {
        return true;
      }
      if (!extended::IsIndentSpace(ch)) return ends(ch);
      end = start;
    }
  }

  // A line longer than a short one, read block by block as the decoding scan reads it: its text
  // is its first block's, its end the first line end that a block shows whole.
  bool FindLong(RawLine& line) {
    bool first = true;
    for (std::uint64_t blockStart = line.start;;) {
      const std::uint64_t left = blockStart == layout_.textStart ? size_ : size_ - blockStart;
      const auto request = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, left));
      const auto want =
          static_cast<std::size_t>(std::min<std::uint64_t>(request, size_ - blockStart));
      if (!Load(blockStart, blockStart + want)) return false;
      const unsigned char* bytes = window_.At(blockStart);
      std::size_t kept = encoding_.KeptBytes(bytes, want);
      if (kept == 0) kept = want;
      const bool reachesEnd = blockStart + kept >= size_;
      if (first) {
        DecodeLongText(bytes, want, request, reachesEnd, line);
        first = false;
      }
      const std::size_t end = FindRawLineEnd(encoding_, bytes, kept);
      // A CR that ends a block may be the first half of a CR LF: the scan reads on past it.
      if (end < kept && !(bytes[end] == '\r' && end + 1 == kept && !reachesEnd)) {
        line.end = blockStart + end;
        line.next = line.end + encoding_.LineEndBytes(bytes, kept, end);
        return true;
      }
      if (reachesEnd) {
        line.end = blockStart + kept;
        line.next = size_;
        return true;
      }
      blockStart += kept;
    }
  }

  void DecodeLongText(const unsigned char* bytes, std::size_t want, std::size_t request,
                      bool reachesEnd, RawLine& line) {
    DecodedBlock& block = line.block;
    DecodeBlock(bytes, want, request, layout_.codec, block);
    const std::size_t length = block.length;
    std::size_t end = extended::FindLineEnd(block.units, length);
    if (end + 1 == length && block.units[end] == u'\r' && !reachesEnd) end = length;
    Keep(std::min(end, kMaxLineText), line);
  }

  // The first count units of the line's block as its text.
  static void Keep(std::size_t count, RawLine& line) {
    line.text = std::u16string_view(line.block.units, count);
    line.decoded = true;
  }

  // A short line whose bytes are in the window: decoded with its line end's first character,
  // so that a sequence the line end cuts decodes as it does in the middle of a block.
  void Decode(RawLine& line) {
    if (line.decoded) return;
    const unsigned char* bytes = window_.At(line.start);
    const auto length = static_cast<std::size_t>(line.end - line.start);
    std::size_t withEnd = length;
    if (line.end < size_) {
      withEnd +=
          bytes[length] == '\r' || bytes[length] == '\n'
              ? 1
              : encoding_.LineEndBytes(bytes, static_cast<std::size_t>(size_ - line.start), length);
    }
    DecodeBlock(bytes, withEnd, withEnd, layout_.codec, line.block);
    const std::size_t units = line.block.length - (withEnd > length ? 1 : 0);
    Keep(std::min(units, kMaxLineText), line);
  }

  // A line beside a candidate that the gate turns away: the rules only ask whether it is blank
  // (line_gate.h), which its first characters tell without decoding it (most are paragraphs). A
  // stand-in text when they do, the decoded text when they do not.
  std::u16string_view BlanknessOf(RawLine& line) {
    static constexpr char16_t kNotBlank[] = u"x";
    // Few enough characters to stay inside the text the decoding scan keeps of a line.
    constexpr std::size_t kLookChars = 8;
    static_assert(kLookChars < kMaxLineText, "the looked-at characters are in the kept text");
    if (!line.decoded) {
      const unsigned char* bytes = window_.At(line.start);
      const auto size = static_cast<std::size_t>(line.end - line.start);
      std::size_t at = 0;
      for (std::size_t chars = 0; chars < kLookChars; ++chars) {
        if (at == size) return {};
        char16_t ch = 0;
        std::size_t length = 0;
        if (!FirstChar(bytes + at, size - at, &ch, &length)) break;
        if (!IsTrimSpace(ch)) return std::u16string_view(kNotBlank, 1);
        at += length;
      }
    }
    Decode(line);
    return line.text;
  }

  ScanStatus Judge(RawLine& previous, RawLine& line, RawLine& next) {
    if (!line.candidate) {
      Retire(line.plain);
      return ScanStatus::kDone;
    }
    if (observe_) {
      rules_.ObservePlain(plainLines_[0], plainLines_[1], plainLines_[2]);
      std::fill(std::begin(plainLines_), std::end(plainLines_), 0);
      Decode(previous);
      Decode(line);
      Decode(next);
      rules_.Observe(extended::Line{line.text, previous.text, next.text});
      return ScanStatus::kDone;
    }
    if (skipped_ > 0) {
      rules_.Skip(skipped_);
      skipped_ = 0;
    }
    Decode(line);
    // The line after is read whole only when the rules may find a heading in it too.
    if (next.candidate) Decode(next);
    const std::optional<extended::Match> match = rules_.Next(extended::Line{
        line.text, BlanknessOf(previous), next.candidate ? next.text : BlanknessOf(next)});
    if (!match) return ScanStatus::kDone;
    const std::uint64_t offset =
        line.start + line.block.map.Bytes(line.text.data(), 0, match->begin);
    return headings_->Take(line.text, *match, offset, line.end, line.number) ? ScanStatus::kDone
                                                                             : ScanStatus::kStopped;
  }

  ByteWindow window_;
  std::uint64_t size_;
  const BookLayout& layout_;
  const RawEncoding& encoding_;
  extended::Rules& rules_;
  ExtendedHeadings* headings_;  // none in the first pass
  HeadingSink* pacing_;
  RawLine slots_[3];
  RawLine none_;
  std::size_t free_ = 0;
  RawLine* previous_ = nullptr;
  RawLine* current_ = nullptr;
  std::size_t skipped_ = 0;  // lines left out since the last one given to the rules
  // The first pass's plain lines since the last one observed, by kind.
  std::size_t plainLines_[3] = {};
  bool observe_;
  SampleCandidates* record_;        // the first pass's, when kept
  const SampleCandidates* sample_;  // the second pass's
  std::size_t nextSample_ = 0;      // the first of sample_'s starts not behind the walk
  std::uint64_t number_ = 1;        // the number of the next line found
  std::uint64_t nextPace_ = 0;
  bool utf8_;
  // U+3000's bytes (none in a code page not listed), and as one word (BytesAt).
  std::string_view space_;
  std::uint32_t spaceWord_;
  std::optional<BreakStarts> breaks_;
  LineEndIndex lineEnds_;
};

}  // namespace

bool EndsOnCharacter(ByteSource& book, const BookLayout& layout, const RawEncoding& encoding) {
  const std::uint64_t size = book.Size();
  const auto tail =
      static_cast<std::size_t>(std::min<std::uint64_t>(kTailBytes, size - layout.textStart));
  if (tail == 0) return true;
  std::vector<unsigned char> bytes(tail);
  if (!book.ReadAt(size - tail, bytes.data(), tail)) return false;
  // In GBK and Big5 only a byte that cannot lead a character tells where characters begin: a
  // tail without one is not judged.
  const bool mayLead = encoding.codePage() != kCodePageUtf8 && tail == kTailBytes &&
                       std::all_of(bytes.begin(), bytes.end(),
                                   [](unsigned char b) { return b >= 0x81 && b <= 0xFE; });
  return !mayLead && !encoding.EndsInsideCharacter(bytes.data(), tail);
}

ScanStatus JudgeLinesInBytes(ByteSource& book, const BookLayout& layout,
                             const RawEncoding& encoding, extended::Rules& rules,
                             ExtendedHeadings& headings, HeadingSink& pacing,
                             const SampleCandidates* sample) {
  return RawLineWalker(book, layout, encoding, rules, &headings, &pacing, nullptr, sample).Run();
}

ScanStatus ObserveLinesInBytes(ByteSource& book, const BookLayout& layout,
                               const RawEncoding& encoding, extended::Rules& rules,
                               SampleCandidates* candidates) {
  return RawLineWalker(book, layout, encoding, rules, nullptr, nullptr, candidates, nullptr).Run();
}

}  // namespace fenmark

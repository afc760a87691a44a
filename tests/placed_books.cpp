#include "tests/placed_books.h"

#include <stdexcept>

#include "core/codecs/codepages.h"
#include "core/decode/block_decoder.h"
#include "core/detect/book_detect.h"
#include "core/parse/extended/heading_types.h"
#include "core/text/unicode.h"

namespace fenmark::test {
namespace {

// Every character below is in both GBK and Big5, so one text serves every encoding.
constexpr std::u16string_view kTitles[] = {u"山水", u"天地", u"日月", u"花草", u"石田",
                                           u"大人", u"小雨", u"中心", u"上山", u"下水"};
constexpr std::u16string_view kParagraphs[] = {
    u"　　他在山中走了很久，天上有月，山下有水。", u"　　我不知道他要去哪里，只看到天上的月很大。",
    u"　　花草生在石上，小雨下了一天，他在田中看了很久。",
    u"　　“你好。”他看了我一眼，又看了看天上的日。",
    u"　　山中有人，人在石上，石下有水，水中有月。"};
// The last line before a placed heading: its run of x moves the heading a byte at a time.
constexpr std::u16string_view kPadStart = u"　　他在山中看到了";
constexpr std::u16string_view kPadEnd = u"。";
constexpr std::u16string_view kPrologues[] = {u"楔子", u"番外一 山水", u"番外二 天地",
                                              u"番外三 日月", u"番外四 花草"};

// Bytes that make one irregular unit each, whatever follows: ill-formed UTF-8 (a stray continuation
// byte, a cut sequence, bytes no sequence starts with, an overlong form, a surrogate), and GBK or
// Big5 bytes that start no pair.
constexpr std::string_view kStrayUtf8[] = {"\x80",         "\xE4\xB8", "\xFF",
                                           "\xF0\x9F\x98", "\xC0\xAF", "\xED\xA0\x80"};
constexpr std::string_view kStrayDoubleByte[] = {"\x80", "\xFF"};

// Filler headings stand about this far apart, as chapters do; a target within it of the heading
// before it cannot be reached.
constexpr std::uint64_t kChapterBytes = 2000;
// The pad line's x run is at most this long; no paragraph is longer.
constexpr std::uint64_t kMaxPadBytes = 200;
// A long line runs past two blocks and a bit.
constexpr std::uint64_t kLongLineBytes = 2 * kBlockBytes + 500;
// After the last placed heading, the book goes on as far again.
constexpr std::uint64_t kTailBytes = 3000;

std::u16string ChineseNumber(unsigned n) {
  constexpr char16_t kDigits[] = u"零一二三四五六七八九";
  std::u16string out;
  if (n >= 100) {
    out += kDigits[n / 100];
    out += u'百';
  }
  const unsigned tens = n / 10 % 10;
  const unsigned ones = n % 10;
  if (tens > 0) {
    if (tens > 1 || n >= 100) out += kDigits[tens];
    out += u'十';
  } else if (n >= 100 && ones > 0) {
    out += u'零';
  }
  if (ones > 0 || n == 0) out += kDigits[ones];
  return out;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  AppendUtf8(text, out);
  return out;
}

// Lines written one after another, each with the book's line end, counted in bytes and lines.
class BookWriter {
 public:
  BookWriter(TextEncoding encoding, LineEnd end)
      : encoding_(encoding),
        end_(EncodeText(LineEndText(end), encoding)),
        bytes_(ByteOrderMark(encoding)) {}

  std::uint64_t size() const { return bytes_.size(); }
  std::uint64_t lineNumber() const { return line_; }
  std::uint64_t Bytes(std::u16string_view text) const { return EncodeText(text, encoding_).size(); }
  std::uint64_t LineEndBytes() const { return end_.size(); }

  void Line(std::u16string_view text) { Encoded(EncodeText(text, encoding_)); }
  // A line already in the book's encoding.
  void Encoded(std::string_view bytes) {
    bytes_ += bytes;
    bytes_ += end_;
    ++line_;
  }
  std::string Take() { return std::move(bytes_); }
  std::string TakeWithoutLastLineEnd() {
    bytes_.resize(bytes_.size() - end_.size());
    return Take();
  }

 private:
  TextEncoding encoding_;
  std::string end_;
  std::string bytes_;
  std::uint64_t line_ = 1;
};

class Placer {
 public:
  explicit Placer(const BookPlan& plan)
      : plan_(plan),
        writer_(plan.encoding, plan.lineEnd),
        // The legacy rule takes a 第 after LF, U+2029 or a space, not after a lone CR.
        legacyLead_(plan.lineEnd != LineEnd::kCr) {
    if (plan.kind == HeadingKind::kSharedLine)
      rest_ = u"　　" + std::u16string(kParagraphs[0].substr(2));
    if (plan.kind == HeadingKind::kLongLine) {
      rest_ = u"　　";
      for (std::size_t i = 0; restBytes_ < kLongLineBytes; ++i) {
        const std::u16string_view sentence = kParagraphs[i % std::size(kParagraphs)].substr(2);
        rest_ += sentence;
        restBytes_ += writer_.Bytes(sentence);
      }
    }
    restBytes_ = writer_.Bytes(rest_);
  }

  std::optional<PlacedBook> Run() {
    for (std::size_t i = 0; i < plan_.targets.size(); ++i) {
      if (!Reach(plan_.targets[i], i)) return std::nullopt;
      Heading(PlacedLine(i), true);
    }
    if (plan_.endsInHeading) {
      book_.bytes = writer_.TakeWithoutLastLineEnd();
      return std::move(book_);
    }
    const std::uint64_t end = writer_.size() + kTailBytes;
    while (writer_.size() < end) {
      if (writer_.size() - lastHeading_ >= kChapterBytes) Heading(FillerLine(), false);
      Paragraph();
    }
    book_.bytes = writer_.Take();
    return std::move(book_);
  }

 private:
  struct HeadingLine {
    std::u16string indent;
    std::u16string text;
    std::u16string rest;  // the first paragraph, when it shares the line
    fenmark_level level = FENMARK_CHAPTER;
    bool legacy = false;
    bool numbered = false;  // takes the next number of the book's chapters
  };

  HeadingLine Di(unsigned number, char16_t unit, fenmark_level level) const {
    HeadingLine line;
    line.indent = Indent(plan_.kind);
    line.text = u"第" + ChineseNumber(number) + unit + u" " + std::u16string(Title(number));
    line.level = level;
    // U+3000 is no lead-in for the legacy rule; an ASCII space is.
    line.legacy = plan_.kind == HeadingKind::kSpaceIndented ||
                  (plan_.kind != HeadingKind::kIndented && legacyLead_);
    return line;
  }

  static std::u16string_view Title(unsigned number) { return kTitles[number % std::size(kTitles)]; }

  // The next heading of the book's own numbering.
  HeadingLine FillerLine() const {
    const unsigned number = chapter_ + 1;
    HeadingLine line;
    if (plan_.kind == HeadingKind::kNumbered) {
      for (const char c : std::to_string(number)) line.text += static_cast<char16_t>(c);
      line.text += u".";
      line.text += Title(number);
    } else {
      line = Di(number, u'章', FENMARK_CHAPTER);
    }
    line.numbered = true;
    return line;
  }

  HeadingLine PlacedLine(std::size_t index) const {
    switch (plan_.kind) {
      case HeadingKind::kVolume:
        return Di(static_cast<unsigned>(index + 1), u'卷', FENMARK_VOLUME);
      case HeadingKind::kPrologue: {
        HeadingLine line;
        line.text = kPrologues[index % std::size(kPrologues)];
        return line;
      }
      case HeadingKind::kSharedLine:
      case HeadingKind::kLongLine: {
        HeadingLine line = FillerLine();
        line.rest = rest_;
        return line;
      }
      default:
        return FillerLine();
    }
  }

  // The paragraphs repeat every 30 (5 texts, 6 or 2 stray sequences, 2 places), so each is
  // encoded once.
  void Paragraph() {
    std::string& bytes = paragraphs_[paragraph_ % std::size(paragraphs_)];
    if (bytes.empty()) {
      const std::u16string_view text = kParagraphs[paragraph_ % std::size(kParagraphs)];
      std::string_view stray;
      if (plan_.strayBytes) {
        const bool utf8 = Detected(plan_.encoding) == FENMARK_UTF8;
        stray = utf8 ? kStrayUtf8[paragraph_ % std::size(kStrayUtf8)]
                     : kStrayDoubleByte[paragraph_ % std::size(kStrayDoubleByte)];
      }
      // After the indent and a character or two, so that the paragraph still reads as one.
      const std::size_t at = 3 + paragraph_ % 2;
      bytes = EncodeText(text.substr(0, at), plan_.encoding);
      bytes += stray;
      bytes += EncodeText(text.substr(at), plan_.encoding);
    }
    writer_.Encoded(bytes);
    ++paragraph_;
  }

  // A blank line, then the heading line.
  void Heading(const HeadingLine& line, bool placed) {
    writer_.Line(u"");
    BookHeading heading;
    ApiHeading& h = heading.heading;
    h.text = ToUtf8(line.text);
    h.level = line.level;
    if (line.level == FENMARK_VOLUME) {
      volume_ = h.text;
    } else {
      h.volume = volume_;
    }
    h.offset = writer_.size() + writer_.Bytes(line.indent);
    h.length = writer_.Bytes(line.text + line.rest);
    h.line = writer_.lineNumber();
    heading.legacy = line.legacy;
    heading.placed = placed;
    writer_.Line(line.indent + line.text + line.rest);
    book_.headings.push_back(std::move(heading));
    lastHeading_ = writer_.size();
    if (line.numbered) ++chapter_;
  }

  // Bytes from the heading line's start to the plan's anchor.
  std::uint64_t AnchorBytes(const HeadingLine& line) const {
    switch (plan_.anchor) {
      case Anchor::kLineStart:
        return 0;
      case Anchor::kText:
        return writer_.Bytes(line.indent);
      case Anchor::kLineEnd:
        return writer_.Bytes(line.indent + line.text) + (line.rest.empty() ? 0 : restBytes_);
    }
    return 0;
  }

  // Writes filler, then the pad line and the blank line, so that the next line's anchor falls
  // on target.
  bool Reach(std::uint64_t target, std::size_t index) {
    const std::uint64_t unit = UnitBytes(plan_.encoding);
    const std::uint64_t fixed =
        writer_.Bytes(kPadStart) + writer_.Bytes(kPadEnd) + 2 * writer_.LineEndBytes();
    // A prologue comes after a long opening with no chapter before it.
    const bool chapters = plan_.kind != HeadingKind::kPrologue || !book_.headings.empty();
    std::uint64_t anchor = AnchorBytes(PlacedLine(index));
    for (;;) {
      if (target < writer_.size() + fixed + anchor) return false;
      const std::uint64_t room = target - writer_.size() - fixed - anchor;
      if (room <= kMaxPadBytes) {
        if (room % unit != 0) return false;
        std::u16string pad(kPadStart);
        pad.append(room / unit, u'x');
        pad += kPadEnd;
        writer_.Line(pad);
        return true;
      }
      if (chapters && writer_.size() - lastHeading_ >= kChapterBytes &&
          room > kChapterBytes + kMaxPadBytes) {
        // A chapter begins, far enough from the heading before it and from the target.
        Heading(FillerLine(), false);
        // It takes a number, and so may change the length of the heading to place.
        anchor = AnchorBytes(PlacedLine(index));
      }
      Paragraph();
    }
  }

  const BookPlan& plan_;
  BookWriter writer_;
  bool legacyLead_;
  PlacedBook book_;
  std::u16string rest_;  // the first paragraph on a shared heading line
  std::uint64_t restBytes_ = 0;
  std::string volume_;
  unsigned chapter_ = 0;
  std::size_t paragraph_ = 0;
  std::string paragraphs_[30];
  std::uint64_t lastHeading_ = 0;
};

}  // namespace

const char* Name(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8:
      return "UTF8";
    case TextEncoding::kUtf8Bom:
      return "UTF8Bom";
    case TextEncoding::kUtf16Le:
      return "UTF16LE";
    case TextEncoding::kUtf16LeBom:
      return "UTF16LEBom";
    case TextEncoding::kUtf16Be:
      return "UTF16BE";
    case TextEncoding::kUtf16BeBom:
      return "UTF16BEBom";
    case TextEncoding::kGbk:
      return "GBK";
    case TextEncoding::kBig5:
      return "Big5";
  }
  return "?";
}

fenmark_encoding Detected(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8:
    case TextEncoding::kUtf8Bom:
      return FENMARK_UTF8;
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16LeBom:
      return FENMARK_UTF16LE;
    case TextEncoding::kUtf16Be:
    case TextEncoding::kUtf16BeBom:
      return FENMARK_UTF16BE;
    case TextEncoding::kGbk:
      return FENMARK_GBK;
    case TextEncoding::kBig5:
      return FENMARK_BIG5;
  }
  return FENMARK_UTF8;
}

std::string ByteOrderMark(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8Bom:
      return "\xEF\xBB\xBF";
    case TextEncoding::kUtf16LeBom:
      return "\xFF\xFE";
    case TextEncoding::kUtf16BeBom:
      return "\xFE\xFF";
    default:
      return "";
  }
}

std::size_t UnitBytes(TextEncoding encoding) {
  switch (Detected(encoding)) {
    case FENMARK_UTF16LE:
    case FENMARK_UTF16BE:
      return 2;
    default:
      return 1;
  }
}

std::string EncodeText(std::u16string_view text, TextEncoding encoding) {
  std::string out;
  const fenmark_encoding detected = Detected(encoding);
  if (detected == FENMARK_UTF16LE || detected == FENMARK_UTF16BE) {
    for (const char16_t unit : text) {
      const char high = static_cast<char>(unit >> 8);
      const char low = static_cast<char>(unit & 0xFF);
      out += detected == FENMARK_UTF16BE ? high : low;
      out += detected == FENMARK_UTF16BE ? low : high;
    }
    return out;
  }
  const unsigned codePage = detected == FENMARK_GBK ? 936 : detected == FENMARK_BIG5 ? 950 : 65001;
  const int size = static_cast<int>(text.size());
  const int n = codepages::EncodeMultiByte(codePage, text.data(), size, nullptr, 0);
  out.resize(static_cast<std::size_t>(n));
  codepages::EncodeMultiByte(codePage, text.data(), size, out.data(), n);
  std::u16string back(out.size(), u'\0');
  std::size_t units = 0;
  if (!codepages::DecodeBlock(codePage, reinterpret_cast<const unsigned char*>(out.data()),
                              out.size(), back.data(), &units, nullptr) ||
      back.compare(0, units, text) != 0 || units != text.size()) {
    throw std::invalid_argument(std::string("text without an encoding in ") + Name(encoding) +
                                ": " + Show(text));
  }
  return out;
}

const char* Name(LineEnd end) {
  switch (end) {
    case LineEnd::kLf:
      return "LF";
    case LineEnd::kCrLf:
      return "CRLF";
    case LineEnd::kCr:
      return "CR";
    case LineEnd::kParagraph:
      return "U2029";
  }
  return "?";
}

const char* Name(HeadingKind kind) {
  switch (kind) {
    case HeadingKind::kChapter:
      return "chapter";
    case HeadingKind::kVolume:
      return "volume";
    case HeadingKind::kIndented:
      return "indented";
    case HeadingKind::kSpaceIndented:
      return "space-indented";
    case HeadingKind::kNumbered:
      return "numbered";
    case HeadingKind::kPrologue:
      return "prologue";
    case HeadingKind::kSharedLine:
      return "shared line";
    case HeadingKind::kLongLine:
      return "long line";
  }
  return "?";
}

std::u16string_view LineEndText(LineEnd end) {
  switch (end) {
    case LineEnd::kLf:
      return u"\n";
    case LineEnd::kCrLf:
      return u"\r\n";
    case LineEnd::kCr:
      return u"\r";
    case LineEnd::kParagraph:
      return u"\u2029";
  }
  return u"\n";
}

bool CanEnd(TextEncoding encoding, LineEnd end) {
  return end != LineEnd::kParagraph ||
         (encoding != TextEncoding::kGbk && encoding != TextEncoding::kBig5);
}

std::u16string_view Indent(HeadingKind kind) {
  switch (kind) {
    case HeadingKind::kIndented:
      return u"　　";
    case HeadingKind::kSpaceIndented:
      return u"  ";
    default:
      return u"";
  }
}

const char* Name(Anchor anchor) {
  switch (anchor) {
    case Anchor::kLineStart:
      return "line start";
    case Anchor::kText:
      return "text";
    case Anchor::kLineEnd:
      return "line end";
  }
  return "?";
}

std::vector<std::uint64_t> ReadBoundaries(TextEncoding encoding) {
  const std::uint64_t text = ByteOrderMark(encoding).size();
  return {text + kBlockBytes, text + 2 * kBlockBytes, kBookSampleBytes,
          text + 64 * 1024 + kBlockBytes};
}

std::vector<std::uint64_t> SampleBoundaries(TextEncoding encoding) {
  const std::uint64_t sampleEnd = ByteOrderMark(encoding).size() + extended::kSchemeSampleBytes;
  return {sampleEnd, sampleEnd + kBlockBytes};
}

std::optional<PlacedBook> PlaceHeadings(const BookPlan& plan) { return Placer(plan).Run(); }

}  // namespace fenmark::test

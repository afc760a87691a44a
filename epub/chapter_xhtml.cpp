#include "epub/chapter_xhtml.h"

#include <algorithm>
#include <string_view>

#include "core/text/unicode.h"
#include "epub/text_stream.h"
#include "epub/xml_out.h"

namespace fenmark::epub {
namespace {

// A heading's own line is read whole up to here to find where the heading ends and a first
// paragraph on the same line begins; a longer line goes on as that paragraph.
constexpr std::size_t kHeadingLineUnits = 4096;

bool IsSpace(char16_t u) { return u != u'\n' && u != u'\r' && IsTrimSpace(u); }

// Leading white space as an indent in half ems: an ideographic space is one em, a TAB two.
int IndentHalves(char16_t u) {
  if (u == u'\u3000') return 2;
  if (u == u'\t') return 4;
  return 1;
}

// Lines to paragraphs. Lines end at LF, CR LF, a lone CR or U+2029, as the scan counts them.
class Paragraphs {
 public:
  explicit Paragraphs(XmlOut& out) : out_(out) {}

  void Unit(char16_t u) {
    const bool lf = u == u'\n';
    if (lf && afterCr_) {
      afterCr_ = false;
      return;
    }
    afterCr_ = u == u'\r';
    if (lf || u == u'\r' || u == u'\u2029') {
      EndLine();
    } else if (open_) {
      out_.Text(u == u'\t' ? u' ' : u);
    } else if (IsSpace(u)) {
      indent_ += IndentHalves(u);
    } else {
      Open(indent_);
      out_.Text(u);
    }
  }

  void Open(int indentHalves) {
    if (indentHalves == 0) {
      out_.Raw("<p>");
    } else {
      const std::string ems = std::to_string(indentHalves / 2) + (indentHalves % 2 ? ".5" : "");
      out_.Raw("<p style=\"text-indent:" + ems + "em\">");
    }
    open_ = true;
    ++count_;
  }

  void EndLine() {
    if (open_) out_.Raw("</p>\n");
    open_ = false;
    indent_ = 0;
  }

  std::uint64_t count() const { return count_; }

 private:
  XmlOut& out_;
  bool open_ = false;
  bool afterCr_ = false;
  int indent_ = 0;
  std::uint64_t count_ = 0;
};

// What follows the heading on its own line: the rest after the heading's text, else nothing
// (the line is the heading, decorated in a way the scan left out).
std::u16string_view AfterHeading(std::u16string_view line, std::u16string_view heading) {
  std::size_t at = line.find(heading);
  if (at == std::u16string_view::npos) return {};
  std::u16string_view rest = line.substr(at + heading.size());
  while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
  return rest;
}

void Head(XmlOut& out, const Chapter& chapter, const std::string& language) {
  out.Raw(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html>\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
      "lang=\"" +
      language + "\" xml:lang=\"" + language + "\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>" +
      Escaped(chapter.label) +
      "</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/>\n</head>\n"
      "<body>\n");
  if (chapter.level != kNoLevel) {
    const std::string tag = "h" + std::to_string(std::clamp(chapter.level, 0, 3) + 1);
    out.Raw("<" + tag + ">");
    out.Text(chapter.heading);
    out.Raw("</" + tag + ">\n");
  }
}

}  // namespace

WriteResult WriteChapter(ByteSource& book, const BlockCodec& codec, const Chapter& chapter,
                         const std::string& language, ByteSink& sink, std::uint64_t* paragraphs) {
  XmlOut out(sink);
  Head(out, chapter, language);
  Paragraphs body(out);
  TextStream text(book, codec, chapter.start, chapter.end);
  char16_t u = 0;
  if (chapter.level != kNoLevel) {
    // The heading's line, TAB as a space as in the heading's text.
    std::u16string line;
    bool ended = false;
    while (line.size() < kHeadingLineUnits && text.Next(&u)) {
      if (u == u'\n' || u == u'\r' || u == u'\u2029') {
        ended = true;
        break;
      }
      line += u == u'\t' ? u' ' : u;
    }
    const std::u16string_view rest = AfterHeading(line, chapter.heading);
    if (!rest.empty()) {
      body.Open(0);
      out.Text(rest);
    }
    if (ended) body.Unit(u);
  }
  while (text.Next(&u)) body.Unit(u);
  body.EndLine();
  out.Raw("</body>\n</html>\n");
  if (paragraphs != nullptr) *paragraphs = body.count();
  if (text.failed()) return WriteResult::kReadFailed;
  return out.Flush() ? WriteResult::kDone : WriteResult::kWriteFailed;
}

}  // namespace fenmark::epub

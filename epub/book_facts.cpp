#include "epub/book_facts.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/text/unicode.h"
#include "epub/book_identity.h"
#include "epub/text_stream.h"

namespace fenmark::epub {
namespace {

// Title and author stand in a book's first lines, if anywhere.
constexpr std::size_t kLeadLines = 40;
constexpr std::size_t kLeadLineUnits = 200;
// Enough text to tell the two scripts apart.
constexpr std::uint64_t kSampleBytes = 64 * 1024;
constexpr std::size_t kMaxCreatorUnits = 40;

// Common characters whose simplified and traditional forms differ, pair by pair.
constexpr std::u16string_view kSimplified =
    u"这说们来时为会个国对过还后么没让见问开经头话样从听动进长无两门发现东车马风";
constexpr std::u16string_view kTraditional =
    u"這說們來時為會個國對過還後麼沒讓見問開經頭話樣從聽動進長無兩門發現東車馬風";

struct Lead {
  std::vector<std::u16string> lines;  // the first non-blank lines, trimmed
  std::uint64_t simplified = 0;
  std::uint64_t traditional = 0;
};

bool ReadLead(ByteSource& book, const BlockCodec& codec, std::uint64_t start, Lead* lead) {
  const std::uint64_t end = std::min(book.Size(), start + kSampleBytes);
  TextStream text(book, codec, start, end);
  std::u16string line;
  char16_t u = 0;
  const auto endLine = [&] {
    const std::u16string_view trimmed = TrimView(line);
    if (!trimmed.empty() && lead->lines.size() < kLeadLines) lead->lines.emplace_back(trimmed);
    line.clear();
  };
  while (text.Next(&u)) {
    if (u == u'\n' || u == u'\r' || u == u'\u2029') {
      endLine();
    } else if (line.size() < kLeadLineUnits) {
      line += u;
    }
    if (kSimplified.find(u) != std::u16string_view::npos) ++lead->simplified;
    if (kTraditional.find(u) != std::u16string_view::npos) ++lead->traditional;
  }
  endLine();
  return !text.failed();
}

std::string Utf8(std::u16string_view text) {
  std::string out;
  AppendUtf8(text, out);
  return out;
}

// 《title》 at the start of the first line.
std::u16string_view StatedTitle(const Lead& lead) {
  if (lead.lines.empty()) return {};
  const std::u16string_view first = lead.lines.front();
  const std::size_t close = first.find(u'》');
  if (first.front() != u'《' || close == std::u16string_view::npos) return {};
  return TrimView(first.substr(1, close - 1));
}

std::u16string_view StatedCreator(const Lead& lead) {
  for (const std::u16string& line : lead.lines) {
    const std::u16string_view text = line;
    std::size_t at = text.find(u"作者");
    if (at == std::u16string_view::npos) continue;
    std::u16string_view rest = TrimView(text.substr(at + 2));
    if (rest.empty() || (rest.front() != u'：' && rest.front() != u':')) continue;
    rest = TrimView(rest.substr(1));
    // The name ends at the first white space: a line may go on with other facts.
    const auto space = std::find_if(rest.begin(), rest.end(), IsTrimSpace);
    rest = rest.substr(0, std::min<std::size_t>(space - rest.begin(), kMaxCreatorUnits));
    if (!rest.empty()) return rest;
  }
  return {};
}

// The file name without its directory and its extension.
std::string NameTitle(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  return base;
}

}  // namespace

bool GuessFacts(ByteSource& book, const BlockCodec& codec, std::uint64_t textStart,
                fenmark_encoding encoding, const std::string& name, BookFacts* facts) {
  Lead lead;
  if (!ReadLead(book, codec, textStart, &lead)) return false;
  const std::u16string_view stated = StatedTitle(lead);
  facts->title = !stated.empty() ? Utf8(stated) : NameTitle(name);
  if (facts->title.empty()) facts->title = "Untitled";
  facts->creator = Utf8(StatedCreator(lead));
  const bool traditional = encoding == FENMARK_BIG5 || lead.traditional > lead.simplified;
  facts->language = traditional ? "zh-Hant" : "zh-Hans";
  return BookIdentifier(book, &facts->identifier);
}

}  // namespace fenmark::epub

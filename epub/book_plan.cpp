#include "epub/book_plan.h"

#include "core/codecs/codepages.h"
#include "epub/book_facts.h"
#include "epub/chapter_xhtml.h"
#include "epub/part_split.h"

namespace fenmark::epub {
namespace {

void Name(std::vector<Chapter>& chapters) {
  for (std::size_t k = 0; k < chapters.size(); ++k) {
    chapters[k].file = "c" + std::to_string(k + 1) + ".xhtml";
  }
}

// Chapters from the headings, or numbered parts when there are none. False on a failed read.
bool Plan(ByteSource& book, const api::BookFormat& format,
          const std::vector<ScannedHeading>& headings, const BookFacts& facts,
          std::vector<Chapter>* chapters) {
  const std::uint64_t start = format.layout.textStart;
  const std::uint64_t size = book.Size();
  const BlockCodec& codec = format.layout.codec;
  if (headings.empty()) {
    std::vector<std::uint64_t> starts;
    if (!SplitIntoParts(book, codec, start, size, &starts)) return false;
    for (std::size_t k = 0; k < starts.size(); ++k) {
      Chapter part;
      part.start = starts[k];
      part.end = k + 1 < starts.size() ? starts[k + 1] : size;
      part.label = starts.size() == 1 ? facts.title : std::to_string(k + 1);
      chapters->push_back(std::move(part));
    }
    Name(*chapters);
    return true;
  }
  // The text before the first heading, under the book's title, when it holds any.
  Chapter front;
  front.start = start;
  front.end = headings.front().offset;
  front.label = facts.title;
  MeasuringSink ignored;
  std::uint64_t paragraphs = 0;
  if (WriteChapter(book, codec, front, facts.language, ignored, &paragraphs) ==
      WriteResult::kReadFailed) {
    return false;
  }
  if (paragraphs > 0) chapters->push_back(std::move(front));
  for (std::size_t k = 0; k < headings.size(); ++k) {
    Chapter chapter;
    chapter.start = headings[k].offset;
    chapter.end = k + 1 < headings.size() ? headings[k + 1].offset : size;
    chapter.label = headings[k].text;
    chapter.heading = Utf16(headings[k].text);
    chapter.level = headings[k].level;
    chapters->push_back(std::move(chapter));
  }
  Name(*chapters);
  return true;
}

}  // namespace

std::u16string Utf16(const std::string& utf8) {
  if (utf8.empty()) return {};
  std::u16string out(utf8.size(), u'\0');
  const int n =
      codepages::DecodeMultiByte(kCodePageUtf8, utf8.data(), static_cast<int>(utf8.size()),
                                 out.data(), static_cast<int>(out.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

int FENMARK_CDECL CollectHeading(const fenmark_heading* heading, void* user) {
  auto* headings = static_cast<std::vector<ScannedHeading>*>(user);
  headings->push_back({heading->offset, static_cast<int>(heading->level), heading->text});
  return 0;
}

int PlanBook(ByteSource& book, const std::vector<ScannedHeading>& headings, const std::string& name,
             BookPlan* plan) {
  plan->format = api::DetectBookFormat(book);
  const api::BookFormat& format = plan->format;
  if (!GuessFacts(book, format.layout.codec, format.layout.textStart, format.encoding, name,
                  &plan->facts) ||
      !Plan(book, format, headings, plan->facts, &plan->chapters)) {
    return FENMARK_E_READ;
  }
  plan->numberedParts = headings.empty();
  return FENMARK_OK;
}

}  // namespace fenmark::epub

#include "epub/epub_writer.h"

#include "api/book_open.h"
#include "core/codecs/codepages.h"
#include "epub/book_facts.h"
#include "epub/chapter_xhtml.h"
#include "epub/clock.h"
#include "epub/package_docs.h"
#include "epub/part_split.h"
#include "epub/zip_writer.h"

namespace fenmark::epub {
namespace {

std::u16string Utf16(const std::string& utf8) {
  if (utf8.empty()) return {};
  std::u16string out(utf8.size(), u'\0');
  const int n =
      codepages::DecodeMultiByte(kCodePageUtf8, utf8.data(), static_cast<int>(utf8.size()),
                                 out.data(), static_cast<int>(out.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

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

// An entry's bytes on their way into the archive.
class EntrySink final : public ByteSink {
 public:
  explicit EntrySink(ZipWriter& zip) : zip_(zip) {}
  bool Write(const void* data, std::size_t size) override { return zip_.Write(data, size); }

 private:
  ZipWriter& zip_;
};

int AddChapter(ByteSource& book, const BlockCodec& codec, const Chapter& chapter,
               const std::string& language, ZipWriter& zip) {
  MeasuringSink measured;
  if (WriteChapter(book, codec, chapter, language, measured) != WriteResult::kDone) {
    return FENMARK_E_READ;
  }
  if (!zip.Begin("OEBPS/" + chapter.file, measured.crc(), measured.size())) return FENMARK_E_WRITE;
  EntrySink entry(zip);
  switch (WriteChapter(book, codec, chapter, language, entry)) {
    case WriteResult::kDone:
      return FENMARK_OK;
    case WriteResult::kReadFailed:
      return FENMARK_E_READ;
    case WriteResult::kWriteFailed:
      break;
  }
  // Fewer or more bytes than measured: the book changed between the two reads, or out failed.
  return FENMARK_E_WRITE;
}

}  // namespace

int FENMARK_CDECL CollectHeading(const fenmark_heading* heading, void* user) {
  auto* headings = static_cast<std::vector<ScannedHeading>*>(user);
  headings->push_back({heading->offset, static_cast<int>(heading->level), heading->text});
  return 0;
}

int WriteEpub(ByteSource& book, const std::vector<ScannedHeading>& headings,
              const std::string& name, std::time_t now, ByteSink& out) {
  const api::BookFormat format = api::DetectBookFormat(book);
  const BlockCodec& codec = format.layout.codec;
  BookFacts facts;
  if (!GuessFacts(book, codec, format.layout.textStart, format.encoding, name, &facts)) {
    return FENMARK_E_READ;
  }
  const Stamp stamp = StampAt(now);
  facts.modified = stamp.iso;
  std::vector<Chapter> chapters;
  if (!Plan(book, format, headings, facts, &chapters)) return FENMARK_E_READ;

  ZipWriter zip(out, stamp.dosTime, stamp.dosDate);
  // The mimetype first and stored, so that its bytes identify the file.
  const bool packaged = zip.Add("mimetype", "application/epub+zip") &&
                        zip.Add("META-INF/container.xml", ContainerXml()) &&
                        zip.Add("OEBPS/content.opf", PackageOpf(facts, chapters)) &&
                        zip.Add("OEBPS/nav.xhtml", NavXhtml(facts, chapters)) &&
                        zip.Add("OEBPS/toc.ncx", TocNcx(facts, chapters)) &&
                        zip.Add("OEBPS/style.css", StyleCss());
  if (!packaged) return FENMARK_E_WRITE;
  for (const Chapter& chapter : chapters) {
    const int result = AddChapter(book, codec, chapter, facts.language, zip);
    if (result != FENMARK_OK) return result;
  }
  return zip.Finish() ? FENMARK_OK : FENMARK_E_WRITE;
}

}  // namespace fenmark::epub

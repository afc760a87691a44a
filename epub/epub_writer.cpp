#include "epub/epub_writer.h"

#include <string>

#include "epub/book_plan.h"
#include "epub/chapter_xhtml.h"
#include "epub/clock.h"
#include "epub/crc32.h"
#include "epub/package_docs.h"
#include "epub/zip_writer.h"

namespace fenmark::epub {
namespace {

// An entry's bytes on their way into the archive.
class EntrySink final : public ByteSink {
 public:
  explicit EntrySink(ZipWriter& zip) : zip_(zip) {}
  bool Write(const void* data, std::size_t size) override { return zip_.Write(data, size); }

 private:
  ZipWriter& zip_;
};

// A chapter up to this size is written from memory after one read; a longer one is read twice,
// once to measure it and once into the archive, so that memory stays bounded.
constexpr std::size_t kHeldChapterBytes = 4 << 20;

class HeldSink final : public ByteSink {
 public:
  bool Write(const void* data, std::size_t size) override {
    crc_ = Crc32(crc_, data, size);
    size_ += size;
    if (size_ <= kHeldChapterBytes) {
      bytes_.append(static_cast<const char*>(data), size);
    } else {
      std::string().swap(bytes_);
    }
    return true;
  }
  bool held() const { return size_ <= kHeldChapterBytes; }
  const std::string& bytes() const { return bytes_; }
  std::uint32_t crc() const { return crc_; }
  std::uint64_t size() const { return size_; }

 private:
  std::string bytes_;
  std::uint32_t crc_ = 0;
  std::uint64_t size_ = 0;
};

int AddChapter(ByteSource& book, const BlockCodec& codec, const Chapter& chapter,
               const std::string& language, ZipWriter& zip) {
  HeldSink first;
  if (WriteChapter(book, codec, chapter, language, first) != WriteResult::kDone) {
    return FENMARK_E_READ;
  }
  if (!zip.Begin("OEBPS/" + chapter.file, first.crc(), first.size())) return FENMARK_E_WRITE;
  if (first.held()) {
    return zip.Write(first.bytes().data(), first.bytes().size()) ? FENMARK_OK : FENMARK_E_WRITE;
  }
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

int WriteEpub(ByteSource& book, const std::vector<ScannedHeading>& headings,
              const std::string& name, std::time_t now, ByteSink& out) {
  BookPlan plan;
  const int planned = PlanBook(book, headings, name, &plan);
  if (planned != FENMARK_OK) return planned;
  const BookFacts& facts = plan.facts;
  const std::vector<Chapter>& chapters = plan.chapters;
  const BlockCodec& codec = plan.format.layout.codec;
  const Stamp stamp = StampAt(now);
  plan.facts.modified = stamp.iso;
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

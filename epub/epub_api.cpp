// The C exports of the EPUB writer: headings through the modern API's own scan, then the book
// read again chapter by chapter into the archive.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "api/export_guards.h"
#include "api/watched_book.h"
#include "epub/epub_writer.h"
#include "fenmark.h"

namespace fenmark::epub {
namespace {

// Borrows the stream: WriteFile opens it before making the sink and closes it afterwards, so the
// sink must not be used past that close.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool Write(const void* data, std::size_t size) override {
    // A short count is a failure. A full count may still sit in the stream's buffer, so WriteFile
    // also checks fclose.
    return std::fwrite(data, 1, size, file_) == size;
  }

 private:
  std::FILE* file_;
};

class CallbackSink final : public ByteSink {
 public:
  CallbackSink(fenmark_write_fn write, void* user) : write_(write), user_(user) {}
  bool Write(const void* data, std::size_t size) override {
    // A non-zero return asks to stop. The false handed back ends the writing as a refused write
    // would, and stopped_ lets fenmark_epub_memory tell the two apart.
    stopped_ = write_(data, size, user_) != 0;
    return !stopped_;
  }
  bool stopped() const { return stopped_; }

 private:
  fenmark_write_fn write_;
  void* user_;
  bool stopped_ = false;
};

std::FILE* Create(const std::filesystem::path& path) {
#if defined(_WIN32)
  // On Windows a path holds wide characters, and opening it wide keeps names outside the ANSI code
  // page intact.
  return _wfopen(path.c_str(), L"wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

// The archive goes to a file beside its target, which it replaces only once it is complete: a
// failure leaves whatever was there before.
int WriteFile(api::WatchedBook& book, const std::vector<ScannedHeading>& headings,
              const char* book_path_utf8, const std::filesystem::path& target) {
  std::filesystem::path partial = target;
  // Appends to the whole name, so "a.epub" becomes "a.epub.part" in the same directory, where the
  // rename need not cross file systems. A leftover of that name is truncated by "wb".
  partial += ".part";
  std::FILE* file = Create(partial);
  if (file == nullptr) return FENMARK_E_WRITE;
  int result = FENMARK_E_INTERNAL;
  try {
    FileSink sink(file);
    result = WriteEpub(book, headings, book_path_utf8, std::time(nullptr), sink);
    // Chapters are read while the archive is written, so a change in between could mix two states
    // of the book. An earlier error keeps its own code.
    if (result == FENMARK_OK && !book.Unchanged()) result = FENMARK_E_READ;
  } catch (...) {
    // Closed before it is removed, since Windows refuses to delete a file that is open this way.
    std::fclose(file);
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    throw;
  }
  // Closing flushes the last buffered bytes, so a full disk may show up here. It must also come
  // before the rename, which would otherwise publish an incomplete file.
  if (std::fclose(file) != 0 && result == FENMARK_OK) result = FENMARK_E_WRITE;
  std::error_code error;
  if (result == FENMARK_OK) std::filesystem::rename(partial, target, error);
  if (result != FENMARK_OK || error) {
    // This call overwrites error, so the next line tests result instead: still FENMARK_OK here
    // means that the rename was what failed.
    std::filesystem::remove(partial, error);
    if (result == FENMARK_OK) result = FENMARK_E_WRITE;
  }
  return result;
}

}  // namespace
}  // namespace fenmark::epub

using namespace fenmark;

extern "C" FENMARK_API int FENMARK_CDECL fenmark_epub_file(const char* book_path_utf8,
                                                           const char* epub_path_utf8,
                                                           const fenmark_options* options) {
  if (book_path_utf8 == nullptr || epub_path_utf8 == nullptr) return FENMARK_E_ARGUMENT;
  return api::Guarded([&] {
    std::vector<epub::ScannedHeading> headings;
    fenmark_summary summary{};
    // Scans by path before the book is opened for reading; CollectHeading receives the vector as
    // its user pointer.
    const int scanned =
        fenmark_scan_file(book_path_utf8, options, epub::CollectHeading, &headings, &summary);
    if (scanned != FENMARK_OK) return scanned;
    api::OpenBook book{platform::OpenInputFileUtf8(book_path_utf8)};
    if (book.handle == platform::kInvalidFile) return FENMARK_E_OPEN;
    // The headings are the scanned book's: a book that changed since, or while it is written
    // out, is not this one.
    platform::FileStamp stamp;
    if (!platform::GetInputFileStamp(book.handle, &stamp) || stamp.size != summary.bytes) {
      return FENMARK_E_READ;
    }
    api::WatchedBook source(book.handle, stamp);
    const std::filesystem::path target = std::filesystem::u8path(epub_path_utf8);
    // Writing over the book itself would lose it.
    std::error_code ignored;
    // Compares the files themselves, so two spellings of one path match. A target that does not
    // exist yet yields an error and false, and passes.
    if (std::filesystem::equivalent(std::filesystem::u8path(book_path_utf8), target, ignored)) {
      return FENMARK_E_ARGUMENT;
    }
    return epub::WriteFile(source, headings, book_path_utf8, target);
  });
}

extern "C" FENMARK_API int FENMARK_CDECL fenmark_epub_memory(const void* data, size_t size,
                                                             const char* name_utf8,
                                                             const fenmark_options* options,
                                                             fenmark_write_fn write, void* user) {
  // Null data is accepted for an empty book, where size is 0.
  if ((data == nullptr && size > 0) || write == nullptr) return FENMARK_E_ARGUMENT;
  return api::Guarded([&] {
    std::vector<epub::ScannedHeading> headings;
    const int scanned =
        fenmark_scan_memory(data, size, options, epub::CollectHeading, &headings, nullptr);
    if (scanned != FENMARK_OK) return scanned;
    MemorySource source(data, size);
    epub::CallbackSink sink(write, user);
    const int result = epub::WriteEpub(source, headings, name_utf8 != nullptr ? name_utf8 : "",
                                       std::time(nullptr), sink);
    // WriteEpub reports a stop as FENMARK_E_WRITE, so the sink is asked first.
    return sink.stopped() ? FENMARK_STOPPED : result;
  });
}

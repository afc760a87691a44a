// The C exports of the EPUB writer: headings through the modern API's own scan, then the book
// read again chapter by chapter into the archive.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "api/export_guards.h"
#include "api/watched_book.h"
#include "epub/epub_writer.h"
#include "fenmark.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fenmark::epub {
namespace {

class FileSink final : public ByteSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool Write(const void* data, std::size_t size) override {
    return std::fwrite(data, 1, size, file_) == size;
  }

 private:
  std::FILE* file_;
};

class CallbackSink final : public ByteSink {
 public:
  CallbackSink(fenmark_write_fn write, void* user) : write_(write), user_(user) {}
  bool Write(const void* data, std::size_t size) override {
    stopped_ = write_(data, size, user_) != 0;
    return !stopped_;
  }
  bool stopped() const { return stopped_; }

 private:
  fenmark_write_fn write_;
  void* user_;
  bool stopped_ = false;
};

#if defined(_WIN32)
std::wstring Wide(const char* utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, &wide[0], n);
  return wide;
}
std::FILE* Create(const char* path) {
  const std::wstring wide = Wide(path);
  return wide.empty() ? nullptr : _wfopen(wide.c_str(), L"wb");
}
void Remove(const char* path) { _wremove(Wide(path).c_str()); }
#else
std::FILE* Create(const char* path) { return std::fopen(path, "wb"); }
void Remove(const char* path) { std::remove(path); }
#endif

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
    std::FILE* file = epub::Create(epub_path_utf8);
    if (file == nullptr) return FENMARK_E_WRITE;
    int result = FENMARK_E_INTERNAL;
    try {
      epub::FileSink sink(file);
      result = epub::WriteEpub(source, headings, book_path_utf8, std::time(nullptr), sink);
      if (result == FENMARK_OK && !source.Unchanged()) result = FENMARK_E_READ;
    } catch (...) {
      std::fclose(file);
      epub::Remove(epub_path_utf8);
      throw;
    }
    if (std::fclose(file) != 0 && result == FENMARK_OK) result = FENMARK_E_WRITE;
    if (result != FENMARK_OK) epub::Remove(epub_path_utf8);
    return result;
  });
}

extern "C" FENMARK_API int FENMARK_CDECL fenmark_epub_memory(const void* data, size_t size,
                                                             const char* name_utf8,
                                                             const fenmark_options* options,
                                                             fenmark_write_fn write, void* user) {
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
    return sink.stopped() ? FENMARK_STOPPED : result;
  });
}

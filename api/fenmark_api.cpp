// The modern C API over the core.
#include <cstddef>
#include <cstring>
#include <string>

#include "api/book_open.h"
#include "api/export_guards.h"
#include "api/watched_book.h"
#include "core/text/unicode.h"
#include "fenmark.h"
#include "platform/platform.h"

namespace fenmark::api {
namespace {

struct Options {
  fenmark_rules rules = FENMARK_RULES_EXTENDED;
  std::uint32_t pauseMicroseconds = 0;
};

// Fields count only as far as the caller's size says they reach.
bool ReadOptions(const fenmark_options* given, Options* options) {
  if (given == nullptr) return true;
  if (given->size < sizeof(std::uint32_t)) return false;
  const auto reaches = [given](std::size_t end) { return given->size >= end; };
  if (reaches(offsetof(fenmark_options, rules) + sizeof given->rules)) {
    // Read as the int a C caller stored: an unknown value is refused, not undefined behaviour.
    int rules = 0;
    static_assert(sizeof rules == sizeof given->rules, "fenmark_rules is an int");
    std::memcpy(&rules, &given->rules, sizeof rules);
    if (rules != FENMARK_RULES_LEGACY && rules != FENMARK_RULES_EXTENDED) return false;
    options->rules = static_cast<fenmark_rules>(rules);
  }
  if (reaches(offsetof(fenmark_options, pause_us) + sizeof given->pause_us)) {
    options->pauseMicroseconds = given->pause_us;
  }
  return true;
}

class CallbackSink final : public HeadingSink {
 public:
  CallbackSink(const Options& options, fenmark_heading_fn callback, void* user)
      : options_(options), callback_(callback), user_(user) {}

  void BeforeBlock(std::uint64_t index) override {
    if (index > 0) platform::Pause(options_.pauseMicroseconds);
  }

  bool OnHeading(const Heading& heading) override {
    ++count_;
    if (callback_ == nullptr) return true;
    ToUtf8(heading.text, text_);
    volume_.Set(heading.volume);
    part_.Set(heading.part);
    chapter_.Set(heading.chapter);
    fenmark_heading out;
    out.text = text_.c_str();
    out.volume = volume_.utf8.c_str();
    out.part = part_.utf8.c_str();
    out.level = static_cast<fenmark_level>(heading.level);
    out.offset = heading.offset;
    out.length = heading.length;
    out.line = heading.line;
    out.chapter = chapter_.utf8.c_str();
    return callback_(&out, user_) == 0;
  }

  std::uint64_t count() const { return count_; }

 private:
  // A C string cannot hold U+0000: it is given as U+FFFD, like a lone surrogate.
  static void ToUtf8(std::u16string_view text, std::string& out) {
    out.clear();
    AppendUtf8(text, out);
    for (std::size_t at = out.find('\0'); at != std::string::npos; at = out.find('\0', at)) {
      out.replace(at, 1, "\xEF\xBF\xBD");
    }
  }

  // A heading's volume, part or chapter in UTF-8, converted again only when it changes: most
  // headings share them with the heading before.
  struct Enclosing {
    void Set(std::u16string_view text) {
      if (text == source) return;
      source.assign(text);
      ToUtf8(text, utf8);
    }
    std::u16string source;
    std::string utf8;
  };

  const Options& options_;
  fenmark_heading_fn callback_;
  void* user_;
  std::uint64_t count_ = 0;
  std::string text_;
  Enclosing volume_;
  Enclosing part_;
  Enclosing chapter_;
};

int Scan(ByteSource& book, const Options& options, fenmark_heading_fn callback, void* user,
         fenmark_summary* summary) {
  BookFormat format = DetectBookFormat(book);
  if (!format.text) {
    // Headings found in a wrong decoding would be noise: such a book gets a result of its own.
    if (summary != nullptr) summary->bytes = book.Size();
    return FENMARK_E_ENCODING;
  }
  format.layout.rules =
      options.rules == FENMARK_RULES_EXTENDED ? HeadingRules::kExtended : HeadingRules::kLegacy;
  if (summary != nullptr) {
    // Known before the first heading: a caller may tell the encoding ahead of the headings.
    summary->encoding = format.encoding;
    summary->bytes = book.Size();
  }
  CallbackSink sink(options, callback, user);
  const ScanStatus status = ScanBook(book, format.layout, sink);
  if (summary != nullptr) summary->headings = sink.count();
  switch (status) {
    case ScanStatus::kDone:
      return FENMARK_OK;
    case ScanStatus::kStopped:
      return FENMARK_STOPPED;
    case ScanStatus::kReadFailed:
      break;
  }
  return FENMARK_E_READ;
}

void ClearSummary(fenmark_summary* summary, std::uint64_t bytes) {
  if (summary != nullptr) *summary = fenmark_summary{FENMARK_UTF8, bytes, 0};
}

}  // namespace
}  // namespace fenmark::api

using namespace fenmark;

extern "C" FENMARK_API int FENMARK_CDECL fenmark_scan_file(const char* path_utf8,
                                                           const fenmark_options* options,
                                                           fenmark_heading_fn on_heading,
                                                           void* user, fenmark_summary* summary) {
  platform::PinLibraryInMemory();
  api::Options settings;
  if (path_utf8 == nullptr || !api::ReadOptions(options, &settings)) return FENMARK_E_ARGUMENT;
  return api::Guarded([&] {
    api::ClearSummary(summary, 0);
    api::OpenBook book{platform::OpenInputFileUtf8(path_utf8)};
    if (book.handle == platform::kInvalidFile) return FENMARK_E_OPEN;
    platform::FileStamp stamp;
    if (!platform::GetInputFileStamp(book.handle, &stamp)) return FENMARK_E_READ;
    api::WatchedBook source(book.handle, stamp);
    const int result = api::Scan(source, settings, on_heading, user, summary);
    // The headings handed over, up to a stop too, must all be those of one version of the book.
    if ((result == FENMARK_OK || result == FENMARK_STOPPED) && !source.Unchanged()) {
      return FENMARK_E_READ;
    }
    return result;
  });
}

extern "C" FENMARK_API int FENMARK_CDECL fenmark_scan_memory(const void* data, size_t size,
                                                             const fenmark_options* options,
                                                             fenmark_heading_fn on_heading,
                                                             void* user, fenmark_summary* summary) {
  platform::PinLibraryInMemory();
  api::Options settings;
  if ((data == nullptr && size > 0) || !api::ReadOptions(options, &settings)) {
    return FENMARK_E_ARGUMENT;
  }
  return api::Guarded([&] {
    api::ClearSummary(summary, size);
    MemorySource source(data, size);
    return api::Scan(source, settings, on_heading, user, summary);
  });
}

extern "C" FENMARK_API const char* FENMARK_CDECL fenmark_error_message(int code) {
  switch (code) {
    case FENMARK_OK:
      return "done";
    case FENMARK_STOPPED:
      return "stopped by the callback";
    case FENMARK_E_ARGUMENT:
      return "bad argument";
    case FENMARK_E_OPEN:
      return "cannot open the book (missing, not readable, or not a regular file)";
    case FENMARK_E_READ:
      return "cannot read the book, or it changed during the scan";
    case FENMARK_E_MEMORY:
      return "out of memory";
    case FENMARK_E_INTERNAL:
      return "internal error";
    case FENMARK_E_ENCODING:
      return "not a text encoding this library reads";
    case FENMARK_E_WRITE:
      return "cannot write the EPUB (a write failed, or it would pass 4 GiB or 65535 files)";
    default:
      return "unknown result";
  }
}

extern "C" FENMARK_API const char* FENMARK_CDECL fenmark_version(void) {
  return FENMARK_VERSION_STRING;
}

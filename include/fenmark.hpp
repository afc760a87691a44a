// fenmark.hpp: the C API (fenmark.h) for C++17, header-only. Headings come back as values with
// their own strings; every failure is a fenmark::Error.
//
//   for (const fenmark::Heading& h : fenmark::scan("book.txt")) ...
//   fenmark::scan("book.txt", [](const fenmark::Heading& h) { ...; return true; });  // false stops
//
// Links against the shared library (libfenmark.so, fenmark.dll).
#ifndef FENMARK_HPP
#define FENMARK_HPP

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fenmark.h"

namespace fenmark {

enum class Encoding {
  kUtf8 = FENMARK_UTF8,
  kUtf16Be = FENMARK_UTF16BE,
  kUtf16Le = FENMARK_UTF16LE,
  kGbk = FENMARK_GBK,
  kBig5 = FENMARK_BIG5
};
enum class Level {
  kVolume = FENMARK_VOLUME,
  kPart = FENMARK_PART,
  kChapter = FENMARK_CHAPTER,
  kSection = FENMARK_SECTION
};
enum class Rules { kExtended = FENMARK_RULES_EXTENDED, kLegacy = FENMARK_RULES_LEGACY };

struct Heading {
  std::string text;    // UTF-8, trimmed, TAB as space
  std::string volume;  // the enclosing volume heading's text, "" when none
  std::string part;    // the enclosing part heading's text, "" when none
  Level level = Level::kChapter;
  std::uint64_t offset = 0;  // byte offset of the heading's first character in the input
  std::uint64_t length = 0;  // bytes to the end of its line, the line end excluded
  std::uint64_t line = 0;    // 1-based
  std::string chapter;       // a section's enclosing chapter heading's text, "" when none
};

struct Options {
  Rules rules = Rules::kExtended;  // as the C API's default
  std::uint32_t pause_us = 0;      // pause after each block
};

struct Summary {
  Encoding encoding = Encoding::kUtf8;
  std::uint64_t bytes = 0;
  std::uint64_t headings = 0;
  bool stopped = false;  // the callback asked to stop
};

// The code is one of the library's FENMARK_E_* results (FENMARK_E_ENCODING for a book in no
// encoding the library reads); what() is its message.
class Error : public std::runtime_error {
 public:
  explicit Error(int code) : std::runtime_error(fenmark_error_message(code)), code_(code) {}
  int code() const noexcept { return code_; }

 private:
  int code_;
};

// Return false to stop the scan.
using HeadingFn = std::function<bool(const Heading&)>;

inline std::string version() { return fenmark_version(); }

namespace detail {

struct Call {
  const HeadingFn* on_heading;
  std::exception_ptr failure;  // thrown by the callback: C frames must not unwind
};

inline std::string Text(const char* s) { return s != nullptr ? s : ""; }

inline Heading ToHeading(const fenmark_heading& h) {
  return Heading{Text(h.text), Text(h.volume), Text(h.part), static_cast<Level>(h.level),
                 h.offset,     h.length,       h.line,       Text(h.chapter)};
}

inline fenmark_options ToOptions(const Options& options) {
  return fenmark_options{sizeof(fenmark_options), static_cast<fenmark_rules>(options.rules),
                         options.pause_us};
}

// A path with a NUL in it would name another file: refused like a bad argument.
inline const char* PathArgument(const std::string& path) {
  if (path.find('\0') != std::string::npos) throw Error(FENMARK_E_ARGUMENT);
  return path.c_str();
}

inline int FENMARK_CDECL OnHeading(const fenmark_heading* h, void* user) {
  Call& call = *static_cast<Call*>(user);
  try {
    return (*call.on_heading)(ToHeading(*h)) ? 0 : 1;
  } catch (...) {
    call.failure = std::current_exception();
    return 1;
  }
}

template <typename Scan>
Summary Run(const Options& options, const HeadingFn& on_heading, Scan call_library) {
  const fenmark_options c_options = ToOptions(options);
  fenmark_summary c_summary{};
  Call call{&on_heading, nullptr};
  int result = call_library(&c_options, &OnHeading, &call, &c_summary);
  if (call.failure) std::rethrow_exception(call.failure);
  if (result < 0) throw Error(result);
  return Summary{static_cast<Encoding>(c_summary.encoding), c_summary.bytes, c_summary.headings,
                 result == FENMARK_STOPPED};
}

// Every heading in one call of the library, which packs them in one allocation.
template <typename Scan>
std::vector<Heading> RunAll(const Options& options, Scan call_library) {
  const fenmark_options c_options = ToOptions(options);
  fenmark_result* result = nullptr;
  const int code = call_library(&c_options, &result);
  if (code < 0) throw Error(code);
  std::vector<Heading> headings;
  try {
    headings.reserve(result->summary.headings);
    const auto* at = reinterpret_cast<const unsigned char*>(result->headings);
    for (std::uint64_t i = 0; i < result->summary.headings; ++i, at += result->heading_size) {
      headings.push_back(ToHeading(*reinterpret_cast<const fenmark_heading*>(at)));
    }
  } catch (...) {
    fenmark_result_free(result);
    throw;
  }
  fenmark_result_free(result);
  return headings;
}

}  // namespace detail

// path is UTF-8 (on Windows too).
inline Summary scan(const std::string& path, const HeadingFn& on_heading,
                    const Options& options = {}) {
  const char* c_path = detail::PathArgument(path);
  return detail::Run(options, on_heading,
                     [&](auto... args) { return fenmark_scan_file(c_path, args...); });
}

inline Summary scan_memory(const void* data, std::size_t size, const HeadingFn& on_heading,
                           const Options& options = {}) {
  return detail::Run(options, on_heading,
                     [&](auto... args) { return fenmark_scan_memory(data, size, args...); });
}

inline std::vector<Heading> scan(const std::string& path, const Options& options = {}) {
  const char* c_path = detail::PathArgument(path);
  return detail::RunAll(options,
                        [&](auto... args) { return fenmark_scan_file_all(c_path, args...); });
}

inline std::vector<Heading> scan_memory(const void* data, std::size_t size,
                                        const Options& options = {}) {
  return detail::RunAll(options,
                        [&](auto... args) { return fenmark_scan_memory_all(data, size, args...); });
}

}  // namespace fenmark

#endif  // FENMARK_HPP

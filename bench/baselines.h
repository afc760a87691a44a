// What a user would write instead: a regular expression over the whole file, and a plain
// memchr pass for the heading marker's bytes. Both read the file themselves, as our run does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace fenmark::bench {

// The heading rule as one PCRE2 pattern over UTF-8: a line start or a lead-in, 第, numerals or
// spaces, a unit character, the rest of the line.
extern const char kHeadingPattern[];

struct Matches {
  std::size_t count = 0;
  std::uint64_t offsetSum = 0;  // keeps the work observable
};

#if defined(FENMARK_BENCH_PCRE2)
// Compiled once with JIT; Scan reads the file whole and lists every match.
class RegexBaseline {
 public:
  RegexBaseline();
  ~RegexBaseline();
  RegexBaseline(const RegexBaseline&) = delete;
  RegexBaseline& operator=(const RegexBaseline&) = delete;
  bool ok() const;
  Matches Scan(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
#endif

// Reads the file in 64 KiB chunks and counts the places where marker (of markerLength bytes)
// starts at an offset that is a multiple of alignment, finding its first byte with memchr.
Matches MemchrPass(const std::string& path, const unsigned char* marker, std::size_t markerLength,
                   std::size_t alignment);

}  // namespace fenmark::bench

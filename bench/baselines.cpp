#include "bench/baselines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#if defined(FENMARK_BENCH_PCRE2)
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

namespace fenmark::bench {
namespace {

// Reads into buffer at offset until the buffer is full or the file ends; returns the bytes read.
std::size_t ReadSome(int fd, unsigned char* buffer, std::size_t room) {
  std::size_t got = 0;
  while (got < room) {
    const ssize_t n = ::read(fd, buffer + got, room - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

}  // namespace

const char kHeadingPattern[] =
    "(?:^|[ :\xEF\xBC\x9A\\x{2029}]|\xE6\xAD\xA3\xE6\x96\x87)"  // lead-ins: " :：" U+2029 正文
    "\xE7\xAC\xAC"                                              // 第
    "[0-9\xE9\x9B\xB6\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94\xE5\x85\xAD"
    "\xE4\xB8\x83\xE5\x85\xAB\xE4\xB9\x9D\xE5\x8D\x81\xE4\xB8\xA4\xE7\x99\xBE\xE5\x8D\x83 ]*"
    "[\xE5\x86\x8C\xE5\x8D\xB7\xE9\x83\xA8\xE5\xAD\xA3\xE9\x9B\x86\xE7\xAB\xA0\xE5\x9B\x9E"
    "\xE8\x8A\x82]"  // 册卷部季集章回节
    ".*";

#if defined(FENMARK_BENCH_PCRE2)
struct RegexBaseline::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_data* match = nullptr;
  std::vector<unsigned char> subject;
};

RegexBaseline::RegexBaseline() : impl_(std::make_unique<Impl>()) {
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kHeadingPattern), PCRE2_ZERO_TERMINATED,
                              PCRE2_UTF | PCRE2_MULTILINE, &error, &errorOffset, nullptr);
  if (impl_->code == nullptr) return;
  if (pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE) != 0) {
    pcre2_code_free(impl_->code);
    impl_->code = nullptr;
    return;
  }
  impl_->match = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
}

RegexBaseline::~RegexBaseline() {
  if (impl_->match != nullptr) pcre2_match_data_free(impl_->match);
  if (impl_->code != nullptr) pcre2_code_free(impl_->code);
}

bool RegexBaseline::ok() const { return impl_->code != nullptr && impl_->match != nullptr; }

Matches RegexBaseline::Scan(const std::string& path) {
  Matches found;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return found;
  const off_t size = ::lseek(fd, 0, SEEK_END);
  ::lseek(fd, 0, SEEK_SET);
  impl_->subject.resize(static_cast<std::size_t>(size > 0 ? size : 0));
  const std::size_t length = ReadSome(fd, impl_->subject.data(), impl_->subject.size());
  ::close(fd);

  const PCRE2_SPTR subject = impl_->subject.data();
  PCRE2_SIZE start = 0;
  // The first call checks the whole subject's UTF-8 once; the JIT calls after it skip the check.
  int rc = pcre2_match(impl_->code, subject, length, start, 0, impl_->match, nullptr);
  while (rc > 0) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(impl_->match);
    ++found.count;
    found.offsetSum += ovector[0];
    start = ovector[1] > ovector[0] ? ovector[1] : ovector[0] + 1;
    if (start >= length) break;
    rc = pcre2_jit_match(impl_->code, subject, length, start, 0, impl_->match, nullptr);
  }
  return found;
}
#endif

Matches MemchrPass(const std::string& path, const unsigned char* marker, std::size_t markerLength,
                   std::size_t alignment) {
  constexpr std::size_t kChunk = 64 * 1024;
  Matches found;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return found;
  // The chunk follows the marker's last bytes of the chunk before, so no match is lost between.
  const std::size_t carry = markerLength - 1;
  std::vector<unsigned char> buffer(carry + kChunk);
  std::size_t kept = 0;        // carried bytes at the buffer's start
  std::uint64_t keptFrom = 0;  // their offset in the file
  for (;;) {
    const std::size_t got = ReadSome(fd, buffer.data() + kept, kChunk);
    if (got == 0) break;
    const std::size_t length = kept + got;
    const unsigned char* base = buffer.data();
    const unsigned char* p = base;
    const unsigned char* last = base + length - carry;  // a match must start before this
    while (p < last) {
      p = static_cast<const unsigned char*>(std::memchr(p, marker[0], last - p));
      if (p == nullptr) break;
      const std::uint64_t offset = keptFrom + static_cast<std::uint64_t>(p - base);
      if (std::memcmp(p + 1, marker + 1, carry) == 0 && offset % alignment == 0) {
        ++found.count;
        found.offsetSum += offset;
      }
      ++p;
    }
    kept = std::min(carry, length);
    std::memmove(buffer.data(), base + length - kept, kept);
    keptFrom += length - kept;
  }
  ::close(fd);
  return found;
}

}  // namespace fenmark::bench

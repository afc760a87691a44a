// The modern API over arbitrary bytes, with either rules: every heading lies inside the book, in
// order, its strings are valid UTF-8, its line end is where its length says; with the legacy
// rules each offset is the heading's 第; a scan depends on its bytes only; bytes refused as no
// encoding read here give no heading.
#include <cstdint>
#include <string>
#include <vector>

#include "fenmark.h"
#include "fuzz/fuzz_support.h"

namespace {

using fenmark::fuzz::IsWellFormedUtf8;
using Got = fenmark::test::ApiHeading;
using fenmark::test::KeepHeading;
using fenmark::test::MarkerBytes;

std::vector<Got> Scan(const std::uint8_t* data, std::size_t size, fenmark_rules rules,
                      fenmark_summary* summary) {
  fenmark_options options{};
  options.size = sizeof options;
  options.rules = rules;
  std::vector<Got> got;
  const int result = fenmark_scan_memory(data, size, &options, KeepHeading, &got, summary);
  // Bytes in no encoding the library reads give no heading at all.
  FUZZ_CHECK(result == FENMARK_OK || (result == FENMARK_E_ENCODING && got.empty()));
  return got;
}

bool Valid(const std::string& s) {
  return IsWellFormedUtf8(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()) &&
         s.find('\0') == std::string::npos;
}

bool IsLineEndAt(const std::uint8_t* data, std::size_t size, std::uint64_t at,
                 fenmark_encoding encoding) {
  if (at == size) return true;
  if (encoding == FENMARK_UTF16LE || encoding == FENMARK_UTF16BE) {
    if (at + 1 >= size) return data[at] == '\n' || data[at] == '\r';
    const unsigned unit = encoding == FENMARK_UTF16LE ? data[at] | (data[at + 1] << 8)
                                                      : (data[at] << 8) | data[at + 1];
    return unit == '\n' || unit == '\r' || unit == 0x2029;
  }
  if (data[at] == '\n' || data[at] == '\r') return true;
  return encoding == FENMARK_UTF8 && at + 2 < size && data[at] == 0xE2 && data[at + 1] == 0x80 &&
         data[at + 2] == 0xA9;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const fenmark_rules rules : {FENMARK_RULES_LEGACY, FENMARK_RULES_EXTENDED}) {
    fenmark_summary summary{};
    const std::vector<Got> got = Scan(data, size, rules, &summary);
    FUZZ_CHECK(summary.headings == got.size() && summary.bytes == size);
    std::uint64_t lastOffset = 0;
    std::uint64_t lastLine = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const Got& h = got[i];
      FUZZ_CHECK(h.offset < size && h.length <= size - h.offset);
      FUZZ_CHECK(i == 0 || h.offset > lastOffset);
      FUZZ_CHECK(h.line >= 1 && h.line >= lastLine);
      // Sections come from the extended rules only, and only they carry a chapter.
      FUZZ_CHECK(h.level >= FENMARK_VOLUME &&
                 h.level <= (rules == FENMARK_RULES_LEGACY ? FENMARK_CHAPTER : FENMARK_SECTION));
      FUZZ_CHECK(h.level == FENMARK_SECTION || h.chapter.empty());
      FUZZ_CHECK(!h.text.empty() && Valid(h.text) && Valid(h.volume) && Valid(h.part) &&
                 Valid(h.chapter));
      FUZZ_CHECK(IsLineEndAt(data, size, h.offset + h.length, summary.encoding));
      if (rules == FENMARK_RULES_LEGACY) {
        const std::string marker = MarkerBytes(summary.encoding);
        FUZZ_CHECK(size - h.offset >= marker.size() &&
                   std::string(reinterpret_cast<const char*>(data) + h.offset, marker.size()) ==
                       marker);
      }
      lastOffset = h.offset;
      lastLine = h.line;
    }
    FUZZ_CHECK(Scan(data, size, rules, nullptr) == got);
  }
  return 0;
}

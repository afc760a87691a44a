// The EPUB writer over arbitrary bytes, with either rules: it always finishes, its archive's
// entries follow one another as their local headers say up to the central directory, and every
// document is well-formed UTF-8 without the characters XML cannot hold; the same bytes give the
// same navigation.
#include <cstdint>
#include <string>

#include "fenmark.h"
#include "fuzz/fuzz_support.h"

namespace {

int Append(const void* data, size_t size, void* user) {
  static_cast<std::string*>(user)->append(static_cast<const char*>(data), size);
  return 0;
}

std::uint32_t Le(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(s[at + k]);
  return v;
}

bool XmlText(const std::string& s) {
  if (!fenmark::fuzz::IsWellFormedUtf8(reinterpret_cast<const std::uint8_t*>(s.data()), s.size())) {
    return false;
  }
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') return false;
  }
  // U+FFFE and U+FFFF
  return s.find("\xEF\xBF\xBE") == std::string::npos && s.find("\xEF\xBF\xBF") == std::string::npos;
}

// The navigation document, after walking every entry.
std::string CheckArchive(const std::string& zip) {
  std::string nav;
  std::size_t at = 0;
  std::uint32_t entries = 0;
  while (at + 30 <= zip.size() && Le(zip, at, 4) == 0x04034B50) {
    const std::uint32_t size = Le(zip, at + 18, 4);
    const std::uint32_t nameLength = Le(zip, at + 26, 2);
    FUZZ_CHECK(at + 30 + nameLength + size <= zip.size());
    const std::string name = zip.substr(at + 30, nameLength);
    const std::string bytes = zip.substr(at + 30 + nameLength, size);
    FUZZ_CHECK(entries > 0 || name == "mimetype");
    FUZZ_CHECK(XmlText(bytes));
    if (name == "OEBPS/nav.xhtml") nav = bytes;
    at += 30 + nameLength + size;
    ++entries;
  }
  FUZZ_CHECK(at + 22 <= zip.size() && Le(zip, at, 4) == 0x02014B50);
  FUZZ_CHECK(Le(zip, zip.size() - 22, 4) == 0x06054B50);
  FUZZ_CHECK(Le(zip, zip.size() - 12, 2) == entries);
  FUZZ_CHECK(!nav.empty());
  return nav;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fenmark::fuzz::PrepareProcess();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const fenmark_rules rules : {FENMARK_RULES_EXTENDED, FENMARK_RULES_LEGACY}) {
    fenmark_options options{};
    options.size = sizeof options;
    options.rules = rules;
    std::string first;
    const int result = fenmark_epub_memory(data, size, "book.txt", &options, Append, &first);
    // Bytes in no encoding the library reads are refused before anything is written.
    if (result != FENMARK_OK) {
      FUZZ_CHECK(result < 0 && first.empty());
      continue;
    }
    std::string again;
    FUZZ_CHECK(fenmark_epub_memory(data, size, "book.txt", &options, Append, &again) == FENMARK_OK);
    FUZZ_CHECK(CheckArchive(first) == CheckArchive(again));
  }
  return 0;
}

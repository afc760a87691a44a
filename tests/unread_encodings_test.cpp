// Books in encodings the library does not read, and files that are no text, give
// FENMARK_E_ENCODING rather than headings from a wrong decoding. ASCII-only text is UTF-8.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fenmark.h"
#include "tests/test_support.h"

namespace fenmark::test {
namespace {

std::string Repeat(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// Bytes of no text: a fixed pseudo-random stream, as compressed data or machine code looks.
std::string Noise(const std::string& magic, std::size_t size) {
  std::string bytes = magic;
  std::uint32_t state = 12345;
  while (bytes.size() < size) {
    state = state * 1103515245u + 12345u;
    bytes += static_cast<char>(state >> 24);
  }
  return bytes;
}

// 吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。 in Shift-JIS
const std::string kShiftJis =
    "\x8C\xE1\x94\x79\x82\xCD\x94\x4C\x82\xC5\x82\xA0\x82\xE9\x81\x42\x96\xBC\x91\x4F\x82\xCD"
    "\x82\xDC\x82\xBE\x96\xB3\x82\xA2\x81\x42\x82\xC7\x82\xB1\x82\xC5\x90\xB6\x82\xEA\x82\xBD"
    "\x82\xA9\x82\xC6\x82\xF1\x82\xC6\x8C\xA9\x93\x96\x82\xAA\x82\xC2\x82\xA9\x82\xCA\x81\x42"
    "\r\n";
// 모든 국민은 인간으로서의 존엄과 가치를 가지며, 행복을 추구할 권리를 가진다. in EUC-KR
const std::string kEucKr =
    "\xB8\xF0\xB5\xE7\x20\xB1\xB9\xB9\xCE\xC0\xBA\x20\xC0\xCE\xB0\xA3\xC0\xB8\xB7\xCE\xBC\xAD"
    "\xC0\xC7\x20\xC1\xB8\xBE\xF6\xB0\xFA\x20\xB0\xA1\xC4\xA1\xB8\xA6\x20\xB0\xA1\xC1\xF6\xB8"
    "\xE7\x2C\x20\xC7\xE0\xBA\xB9\xC0\xBB\x20\xC3\xDF\xB1\xB8\xC7\xD2\x20\xB1\xC7\xB8\xAE\xB8"
    "\xA6\x20\xB0\xA1\xC1\xF8\xB4\xD9\x2E\x0A";
// Déjà l'été : à côté de la forêt, où naît la rivière. in Latin-1
const std::string kLatin1 =
    "D\xE9j\xE0 l'\xE9t\xE9 : \xE0 c\xF4t\xE9 de la for\xEAt, o\xF9 na\xEEt la rivi\xE8re.\n";
// Größe und Maß – „über“ die Straße. in Windows-1252
const std::string kWindows1252 =
    "Gr\xF6\xDF"
    "e und Ma\xDF \x96 \x84\xFC"
    "ber\x93 die Stra\xDF"
    "e.\n";

TEST(UnreadEncodings, OtherCodePagesAndBinaryFilesAreRefused) {
  const struct {
    const char* name;
    std::string bytes;
    int result;
  } cases[] = {
      // Lines of an even number of bytes, a sample of 256 units and more: once read as UTF-16
      // big-endian, its kanji and kana as Han characters.
      {"Shift-JIS", Repeat(kShiftJis, 10), FENMARK_E_ENCODING},
      {"EUC-KR, read as GBK before", Repeat(kEucKr, 40), FENMARK_E_ENCODING},
      {"Latin-1", Repeat(kLatin1, 10), FENMARK_E_ENCODING},
      {"Windows-1252", Repeat(kWindows1252, 10), FENMARK_E_ENCODING},
      {"a heading in Latin-1 text",
       Repeat(kLatin1, 10) + "\xB5\xDA\x31\xD5\xC2 X\n" + Repeat(kLatin1, 10), FENMARK_E_ENCODING},
      {"PNG", Noise("\x89PNG\r\n\x1A\n", 4096), FENMARK_E_ENCODING},
      {"ZIP", Noise("PK\x03\x04", 4096), FENMARK_E_ENCODING},
      {"ELF",
       Noise(std::string("\x7F"
                         "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                         16),
             4096),
       FENMARK_E_ENCODING},
      // Too few characters outside ASCII to judge: read as before.
      {"one Latin-1 line", kLatin1, FENMARK_OK},
      {"ASCII only", Repeat("Chapter 1. The beginning\r\n", 100), FENMARK_OK},
      {"ASCII with stray control bytes", Repeat("text\x01\x02 line\n", 2) + std::string(500, 'a'),
       FENMARK_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fenmark_rules rules : {FENMARK_RULES_LEGACY, FENMARK_RULES_EXTENDED}) {
      const fenmark_options options{sizeof(fenmark_options), rules, 0};
      std::vector<ApiHeading> got;
      fenmark_summary summary{};
      EXPECT_EQ(fenmark_scan_memory(c.bytes.data(), c.bytes.size(), &options, KeepHeading, &got,
                                    &summary),
                c.result);
      EXPECT_EQ(summary.bytes, c.bytes.size());
      if (c.result != FENMARK_OK) {
        EXPECT_TRUE(got.empty());
      }
    }
  }
}

TEST(UnreadEncodings, TheResultHasItsMessageAndComesFromFilesToo) {
  EXPECT_STREQ(fenmark_error_message(FENMARK_E_ENCODING), "not a text encoding this library reads");
  ScratchDir dir;
  const std::string path = dir.File("book.txt");
  WriteFile(path, Repeat(kShiftJis, 10));
  fenmark_summary summary{};
  EXPECT_EQ(fenmark_scan_file(path.c_str(), nullptr, nullptr, nullptr, &summary),
            FENMARK_E_ENCODING);
  EXPECT_EQ(summary.bytes, 10 * kShiftJis.size());
}

}  // namespace
}  // namespace fenmark::test

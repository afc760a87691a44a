// The legacy list's offsets at both ends of their range: a heading at the very start of a book,
// where the bias takes them below zero, and beyond 2^31 in books between 2 and 4 GiB, where they
// must not turn negative.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "legacy/list_writer.h"

namespace fenmark {
namespace {

TEST(ListLine, OffsetsFromTheStartToFourGibibytes) {
  constexpr std::uint64_t kGiB = 1ull << 30;
  constexpr std::uint64_t kBlock = 10240;
  struct Case {
    const char* name;
    TextEncoding encoding;
    std::uint64_t at;        // the heading's first byte
    std::uint64_t blockEnd;  // where its block's bytes end
    std::uint64_t size;      // the book's
    const char* written;
  };
  const std::uint64_t big = 4 * kGiB - 1;  // the largest book the export reads
  const std::vector<Case> cases = {
      {"gbk at the start", TextEncoding::Ansi, 0, kBlock, 3 * kGiB, "-1"},
      {"utf-8 at the start", TextEncoding::Utf8, 0, kBlock, 3 * kGiB, "-3"},
      {"utf-8 at the start of a small book", TextEncoding::Utf8, 0, 200, 200, "-1"},
      {"largest below 2^31", TextEncoding::Ansi, 2 * kGiB, 2 * kGiB + kBlock, big, "2147483647"},
      {"2^31", TextEncoding::Ansi, 2 * kGiB + 1, 2 * kGiB + kBlock, big, "2147483648"},
      {"byte 2 300 000 001", TextEncoding::Ansi, 2300000001, 2300000001 + kBlock, big,
       "2300000000"},
      {"utf-8 beyond 2^31", TextEncoding::Utf8, 3 * kGiB, 3 * kGiB + kBlock, big, "3221225469"},
      {"utf-16 beyond 2^31", TextEncoding::Utf16LittleEndian, 3 * kGiB, 3 * kGiB + kBlock, big,
       "3221225472"},
      {"last bytes of the largest book", TextEncoding::Ansi, big - 8, big, big, "4294967286"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Heading heading;
    heading.title = u"第1章";
    heading.offset = c.at;
    heading.blockEnd = c.blockEnd;
    std::string line;
    AppendListLine(heading, ListOffset(heading, c.encoding, c.size), line);
    EXPECT_EQ(line,
              "\xB5\xDA"
              "1\xD5\xC2  " +
                  std::string(c.written) + "\r\n");
  }
}

}  // namespace
}  // namespace fenmark

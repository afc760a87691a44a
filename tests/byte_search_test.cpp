// Every byte search built in, held to the plain one on the same inputs, and the raw encodings'
// facts checked against the decoder over whole repertoires.
#include "core/bytes/byte_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/bytes/needle_near.h"
#include "core/bytes/raw_encoding.h"
#include "core/codecs/codepages.h"
#include "core/decode/block_codec.h"

namespace fenmark {
namespace {

ByteNeedles NeedlesOf(std::initializer_list<std::string> strings) {
  ByteNeedles needles;
  for (const std::string& s : strings) {
    EXPECT_TRUE(needles.Add(reinterpret_cast<const unsigned char*>(s.data()), s.size()));
  }
  return needles;
}

TEST(ByteSearch, EveryImplementationFindsWhatThePlainOneFinds) {
  const ByteNeedles sets[] = {
      NeedlesOf({"\n", "\r", "\xE2\x80\xA9"}),  // UTF-8 line ends
      NeedlesOf({"\xE7\xAC\xAC"}),              // 第 in UTF-8
      NeedlesOf({"\xB5\xDA"}),                  // 第 in GBK
      NeedlesOf({"a", "bc", "def", "\xFF"}),
      ByteNeedles(),
  };
  // Random bytes drawn mostly from the needles' own, so that partial matches are everywhere,
  // at every length up to a few vectors and every alignment.
  std::mt19937 random(19);
  const std::string alphabet =
      "\n\r\xE2\x80\xA9\xE7\xAC\xB5\xDA"
      "abcdef\xFF";
  std::vector<unsigned char> storage(200);
  const std::vector<ByteSearch> searches = AvailableByteSearches();
  ASSERT_STREQ(searches.front().name, "plain");
  for (const ByteNeedles& needles : sets) {
    for (int round = 0; round < 3000; ++round) {
      const std::size_t offset = random() % 16;
      const std::size_t size = random() % (storage.size() - offset);
      for (unsigned char& byte : storage) {
        byte = random() % 4 == 0 ? static_cast<unsigned char>(random())
                                 : static_cast<unsigned char>(alphabet[random() % alphabet.size()]);
      }
      const unsigned char* bytes = storage.data() + offset;
      const std::size_t expected = FindNeedlePlain(bytes, size, needles);
      for (const ByteSearch& search : searches) {
        ASSERT_EQ(search.find(bytes, size, needles), expected)
            << search.name << ", " << size << " bytes at offset " << offset;
      }
    }
  }
}

TEST(ByteSearch, TheNeedleNearAStartIsWhatThePlainLoopFinds) {
  // The vector test reads past the window, as far as it is told it may: a needle there, or one
  // that the window's end cuts, is none; every window length up to the most positions and past
  // them, every needle length, every alignment, the bytes after the window just enough or more.
  const std::string needles[] = {"\xE7\xAC\xAC", "\xB5\xDA", "a"};
  std::mt19937 random(23);
  const std::string alphabet =
      "\xE7\xAC\xB5\xDA"
      "ab";
  std::vector<unsigned char> storage(kNearPositions + 40);
  for (const std::string& text : needles) {
    ByteNeedles::Needle needle;
    needle.size = text.size();
    std::memcpy(needle.bytes, text.data(), text.size());
    for (int round = 0; round < 20000; ++round) {
      const std::size_t offset = random() % 16;
      const std::size_t size = random() % (kNearPositions + needle.size + 4);
      for (unsigned char& byte : storage) {
        byte = static_cast<unsigned char>(alphabet[random() % alphabet.size()]);
      }
      const std::size_t readable = std::min(storage.size() - offset, size + random() % 40);
      if (readable < size) continue;
      const unsigned char* bytes = storage.data() + offset;
      ASSERT_EQ(HasNeedleNear(bytes, size, readable, needle),
                HasNeedleNearPlain(bytes, size, needle))
          << text.size() << "-byte needle, " << size << " bytes at offset " << offset << ", "
          << readable << " readable";
    }
  }
}

TEST(ByteSearch, TheBreakNearAStartIsWhatThePlainLoopFinds) {
  // As above, for the three starts of a shared line's break: a TAB, three spaces, and the first
  // bytes of two U+3000 in each code page, in bytes drawn mostly from theirs.
  std::mt19937 random(68);
  const std::string alphabet = std::string("\t  \xA1\xA1\x40\xE3\x80x", 10);
  std::vector<unsigned char> storage(300);
  for (const char* pair : {"\xE3\x80\x80", "\xA1\xA1\xA1", "\xA1\x40\xA1"}) {
    BreakStarts starts;
    std::memcpy(starts.pair, pair, 3);
    for (int round = 0; round < 20000; ++round) {
      const std::size_t offset = random() % 16;
      const std::size_t size = random() % 220;
      for (unsigned char& byte : storage) {
        byte = static_cast<unsigned char>(alphabet[random() % alphabet.size()]);
        // Now and then a text with none of them for a long stretch.
        if (round % 4 == 0 && byte < 0x80 && byte != 'x') byte = 'x';
      }
      const std::size_t readable = std::min(storage.size() - offset, size + random() % 40);
      if (readable < size) continue;
      const unsigned char* bytes = storage.data() + offset;
      ASSERT_EQ(BreakBegins(bytes, size, readable, starts),
                BreakBeginsPlain(bytes, size, readable, starts))
          << size << " bytes at offset " << offset << ", " << readable << " readable";
    }
  }
}

// What the plain tally counts as line ends: the decoded text's LF, CR and CR LF, and a CR LF
// pair cut by the start of the bytes.
TEST(ByteSearch, ThePlainTallyCountsLineEndsAsDecodedTextDoes) {
  struct Case {
    const char* bytes;
    bool afterCr;
    std::uint64_t lines;
    bool afterCrAfter;
  };
  const Case cases[] = {
      {"", true, 0, true},       {"a\nb\n", false, 2, false}, {"\r\n", false, 1, false},
      {"\n\r", false, 2, true},  {"\r\r\n", false, 2, false}, {"\n", true, 0, false},
      {"\nx\n", true, 1, false}, {"x\r", false, 1, true},
  };
  const ByteNeedles none;
  for (const Case& c : cases) {
    LineEndTally tally;
    tally.afterCr = c.afterCr;
    const std::size_t size = std::strlen(c.bytes);
    EXPECT_EQ(FindTallyingPlain(reinterpret_cast<const unsigned char*>(c.bytes), size, none, tally),
              size);
    EXPECT_EQ(tally.lines, c.lines) << c.bytes;
    EXPECT_EQ(tally.afterCr, c.afterCrAfter) << c.bytes;
  }
}

TEST(ByteSearch, EveryImplementationTalliesWhatThePlainOneTallies) {
  const ByteNeedles sets[] = {
      NeedlesOf({"\xE7\xAC\xAC", "\xE2\x80\xA9"}),  // 第 and U+2029 in UTF-8
      NeedlesOf({"\xB5\xDA"}),                      // 第 in GBK
      NeedlesOf({"a", "bc", "def", "\xFF"}),
      NeedlesOf({"\xE7\xAC\xAC", "\xE7\xAD"}),
      ByteNeedles(),
  };
  // Line ends dense enough that CR LF pairs fall across every step's edge, and the needles'
  // bytes with their first and last bytes in other company.
  std::mt19937 random(23);
  const std::string alphabet =
      "\n\r\n\r\xE2\x80\xA9\xE7\xAC\xAD\xB5\xDA"
      "abcdef\xFF";
  std::vector<unsigned char> storage(400);
  const std::vector<ByteSearch> searches = AvailableByteSearches();
  for (const ByteNeedles& needles : sets) {
    for (int round = 0; round < 3000; ++round) {
      const std::size_t offset = random() % 16;
      const std::size_t size = random() % (storage.size() - offset);
      const bool afterCr = random() % 2 == 0;
      for (unsigned char& byte : storage) {
        byte = random() % 8 == 0 ? static_cast<unsigned char>(random())
                                 : static_cast<unsigned char>(alphabet[random() % alphabet.size()]);
      }
      const unsigned char* bytes = storage.data() + offset;
      for (const ByteSearch& search : searches) {
        // From stop to stop, as a scan walks a block.
        LineEndTally expected;
        LineEndTally tally;
        expected.afterCr = tally.afterCr = afterCr;
        for (std::size_t at = 0; at < size; ++at) {
          const std::size_t found =
              at + FindTallyingPlain(bytes + at, size - at, needles, expected);
          ASSERT_EQ(at + search.findTallying(bytes + at, size - at, needles, tally), found)
              << search.name << ", set " << (&needles - sets) << ", " << size << " bytes at offset "
              << offset << ", from " << at;
          ASSERT_EQ(tally.lines, expected.lines) << search.name << " " << size << " " << at;
          ASSERT_EQ(tally.afterCr, expected.afterCr) << search.name << " " << size << " " << at;
          at = found;
          expected.afterCr = tally.afterCr = false;
        }
      }
    }
  }
}

TEST(ByteSearch, ANeedleCutByTheEndIsNotFound) {
  const ByteNeedles needles = NeedlesOf({"\xE2\x80\xA9"});
  for (const ByteSearch& search : AvailableByteSearches()) {
    for (std::size_t size = 0; size < 40; ++size) {
      std::string bytes(size, 'x');
      if (size >= 2) bytes.replace(size - 2, 2, "\xE2\x80");
      EXPECT_EQ(search.find(reinterpret_cast<const unsigned char*>(bytes.data()), size, needles),
                size)
          << search.name << " " << size;
    }
  }
}

// The characters the raw scans look for, and every byte string of one or two bytes that the
// decoder turns into one of them: only the encodings that RawEncoding searches for.
TEST(RawEncodingFacts, OnlyTheSearchedBytesDecodeToTheCharactersLookedFor) {
  const char16_t looked[] = {u'\n', u'\r', u'\u2029', u'第', u'文', u'\uFF1A', u' ', u':'};
  for (const unsigned codePage : {kCodePageGbk, kCodePageBig5}) {
    const RawEncoding* encoding = RawEncoding::For({BlockCodec::Kind::kMultiByte, codePage});
    ASSERT_NE(encoding, nullptr);
    char16_t units[2];
    std::size_t count = 0;
    std::vector<codepages::IrregularUnit> irregular;
    for (unsigned first = 0; first < 256; ++first) {
      for (unsigned second = 0; second < 257; ++second) {
        // second 256: the first byte alone
        const unsigned char bytes[2] = {static_cast<unsigned char>(first),
                                        static_cast<unsigned char>(second)};
        const std::size_t size = second == 256 ? 1 : 2;
        irregular.clear();
        if (!codepages::DecodeBlock(codePage, bytes, size, units, &count, &irregular)) continue;
        for (std::size_t u = 0; u < count; ++u) {
          for (const char16_t ch : looked) {
            if (units[u] != ch) continue;
            // Where the unit came from: a single ASCII byte is itself, anything else a pair
            // that must be the one searched for.
            const bool ascii = ch < 0x80 && bytes[count == 2 ? u : 0] == ch;
            if (ascii) continue;
            ASSERT_EQ(count, 1u) << codePage << " " << first << " " << second;
            const bool searched = encoding->markers().StartsAt(bytes, size, 0) ||
                                  encoding->lineEnds().StartsAt(bytes, size, 0) ||
                                  encoding->MayFollowLeadIn(bytes, size);
            EXPECT_TRUE(searched) << "code page " << codePage << ": bytes " << first << " "
                                  << second << " decode to U+" << std::hex
                                  << static_cast<unsigned>(ch);
          }
        }
      }
    }
  }
}

// FirstChar's answers are the decoder's, in every multibyte code page.
TEST(RawEncodingFacts, FirstCharIsWhatTheDecoderGives) {
  for (const unsigned codePage : {kCodePageGbk, kCodePageBig5, kCodePageUtf8}) {
    const RawEncoding* encoding = RawEncoding::For({BlockCodec::Kind::kMultiByte, codePage});
    ASSERT_NE(encoding, nullptr);
    const unsigned char thirds[] = {0x00, 0x0A, 0x41, 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    for (unsigned first = 0; first < 256; ++first) {
      for (unsigned second = 0; second < 256; ++second) {
        for (const unsigned char third : thirds) {
          const unsigned char bytes[3] = {static_cast<unsigned char>(first),
                                          static_cast<unsigned char>(second), third};
          char16_t ch = 0;
          std::size_t length = 0;
          if (!encoding->FirstChar(bytes, 3, &ch, &length)) continue;
          char16_t units[3];
          std::size_t count = 0;
          std::vector<codepages::IrregularUnit> irregular;
          ASSERT_TRUE(codepages::DecodeBlock(codePage, bytes, length, units, &count, &irregular))
              << codePage << " " << first << " " << second;
          ASSERT_EQ(count, 1u);
          ASSERT_TRUE(irregular.empty());
          ASSERT_EQ(units[0], ch) << codePage << " " << first << " " << second;
          if (codePage != kCodePageUtf8 || length < 3) break;  // the third byte is not read
        }
      }
    }
  }
}

}  // namespace
}  // namespace fenmark

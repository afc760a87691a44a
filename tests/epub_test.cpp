// The EPUB writer: the archive a reader opens (stored zip, mimetype first, CRCs that hold), a
// navigation that is exactly the scan's headings, the text of each chapter, and the metadata.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "epub/crc32.h"
#include "fenmark.h"
#include "test_support.h"

namespace fenmark::test {
namespace {

// Builds the value from the highest byte down, so the bytes 50 4B 05 06 give 0x06054B50. The cast
// to unsigned char keeps a byte of 0x80 or above from being sign-extended over the bits already
// gathered. The caller keeps at + bytes within the string and asks for four bytes at most.
std::uint32_t Le(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(s[at + k]);
  return v;
}

// The archive read back through its central directory, each entry checked against its local
// header and its CRC.
struct Archive {
  std::vector<std::string> names;  // in the central directory's order
  // Keyed by the full path in the archive, such as "OEBPS/nav.xhtml". A name stored twice would
  // collapse here but still show twice in names.
  std::map<std::string, std::string> files;
};

// Works from the back as zip readers do: the end record gives the central directory, and each
// directory entry gives the local header and the data. Mismatches are reported with EXPECT, so the
// walk goes on after one.
Archive ReadArchive(const std::string& zip) {
  Archive archive;
  EXPECT_GE(zip.size(), 22u);
  // EXPECT_GE does not leave the function, so this return is what keeps the subtraction below from
  // wrapping around on a short string.
  if (zip.size() < 22) return archive;
  // The end record is 22 bytes when it carries no archive comment. Looking for it only here means
  // that a comment, or any byte after the record, fails the signature check.
  const std::size_t end = zip.size() - 22;
  EXPECT_EQ(Le(zip, end, 4), 0x06054B50u);
  const std::uint32_t count = Le(zip, end + 10, 2);
  std::size_t at = Le(zip, end + 16, 4);
  // Directory offset plus directory size must land exactly on the end record, which leaves no room
  // for stray bytes between the two.
  EXPECT_EQ(at + Le(zip, end + 12, 4), end);
  for (std::uint32_t k = 0; k < count; ++k) {
    EXPECT_EQ(Le(zip, at, 4), 0x02014B50u);
    const std::uint32_t crc = Le(zip, at + 16, 4);
    // This is the compressed size. For a stored entry it equals the uncompressed one, which is why
    // both size fields of the local header are compared with it below.
    const std::uint32_t size = Le(zip, at + 20, 4);
    const std::uint32_t nameLength = Le(zip, at + 28, 2);
    const std::uint32_t local = Le(zip, at + 42, 4);
    const std::string name = zip.substr(at + 46, nameLength);
    // Steps over the 46 fixed bytes and the three variable fields: name, extra field and comment.
    // The lengths are read while at still points to this entry, so anything else needed from the
    // entry has to be read before this line.
    at += 46 + nameLength + Le(zip, at + 30, 2) + Le(zip, at + 32, 2);
    EXPECT_EQ(Le(zip, local, 4), 0x04034B50u) << name;
    // Bit 3 of the flags would move the CRC and sizes behind the data and allow zeros in the
    // header, where the next checks look for them. Comparing the whole field with 0 rules out the
    // other flags too.
    EXPECT_EQ(Le(zip, local + 6, 2), 0u) << name << ": no data descriptor";
    EXPECT_EQ(Le(zip, local + 8, 2), 0u) << name << ": stored";
    EXPECT_EQ(Le(zip, local + 14, 4), crc) << name;
    EXPECT_EQ(Le(zip, local + 18, 4), size) << name;
    EXPECT_EQ(Le(zip, local + 22, 4), size) << name;
    // The local header has its own name and extra lengths, and its extra field may differ from the
    // directory's, so the data offset is taken from the local lengths.
    const std::size_t data = local + 30 + Le(zip, local + 26, 2) + Le(zip, local + 28, 2);
    const std::string bytes = zip.substr(data, size);
    EXPECT_EQ(epub::Crc32(0, bytes.data(), bytes.size()), crc) << name;
    archive.names.push_back(name);
    archive.files[name] = bytes;
  }
  return archive;
}

// Write callback for the memory API: user is the std::string that collects the output, and
// returning 0 lets the writer go on.
int Append(const void* data, size_t size, void* user) {
  static_cast<std::string*>(user)->append(static_cast<const char*>(data), size);
  return 0;
}

std::string Epub(const std::string& book, const char* name = "book.txt") {
  // ScannedTexts uses the same extended rules. The two must stay alike, or the navigation would be
  // compared with the headings of a different scan.
  fenmark_options options{sizeof options, FENMARK_RULES_EXTENDED, 0};
  std::string zip;
  EXPECT_EQ(fenmark_epub_memory(book.data(), book.size(), name, &options, Append, &zip),
            FENMARK_OK);
  return zip;
}

struct NavEntry {
  std::string label;
  std::string file;
  // 0 for an entry of the outermost list, one more for each list around it.
  int depth;
  bool operator==(const NavEntry& o) const {
    return label == o.label && file == o.file && depth == o.depth;
  }
};
std::ostream& operator<<(std::ostream& out, const NavEntry& e) {
  return out << e.depth << ":" << e.label << "@" << e.file;
}

// Walks the list tags and links in document order and keeps a running depth instead of parsing the
// XHTML. Labels are returned as written, with entities left in place, so books compared through
// this function should have no markup characters in their headings.
std::vector<NavEntry> NavEntries(const std::string& nav) {
  std::vector<NavEntry> entries;
  // The raw string needs its own delimiter because the pattern itself contains a parenthesis
  // followed by a quote, which would end a plain one.
  const std::regex token(R"re(<ol>|</ol>|<a href="([^"]+)">([^<]*)</a>)re");
  // Starts below zero so that the first <ol> brings the outermost entries to 0.
  int depth = -1;
  for (auto it = std::sregex_iterator(nav.begin(), nav.end(), token); it != std::sregex_iterator();
       ++it) {
    const std::string t = (*it)[0];
    if (t == "<ol>") {
      ++depth;
    } else if (t == "</ol>") {
      --depth;
    } else {
      // Group 2 is the link's text and group 1 its target, the reverse of their order in the tag.
      entries.push_back({(*it)[2], (*it)[1], depth});
    }
  }
  return entries;
}

std::vector<std::string> Labels(const std::vector<NavEntry>& entries) {
  std::vector<std::string> labels;
  for (const NavEntry& e : entries) labels.push_back(e.label);
  return labels;
}

std::vector<std::string> ScannedTexts(const std::string& book) {
  fenmark_options options{sizeof options, FENMARK_RULES_EXTENDED, 0};
  std::vector<ApiHeading> headings;
  EXPECT_EQ(
      fenmark_scan_memory(book.data(), book.size(), &options, KeepHeading, &headings, nullptr),
      FENMARK_OK);
  std::vector<std::string> texts;
  for (const ApiHeading& h : headings) texts.push_back(h.text);
  return texts;
}

std::string Body(const std::string& xhtml) {
  // 7 is the length of the search string, the tag and its line end, so the result begins with the
  // first element of the body.
  const std::size_t from = xhtml.find("<body>\n") + 7;
  return xhtml.substr(from, xhtml.find("</body>") - from);
}

TEST(EpubArchive, MimetypeFirstStoredThenEveryDocumentTheManifestNames) {
  const std::string zip = Epub("第一章 开始\n正文。\n第二章 继续\n更多。\n");
  // A reader identifies the file by these bytes at these offsets.
  ASSERT_GT(zip.size(), 58u);
  // A local header has 30 fixed bytes, then the name. With 8 bytes of name and no extra field the
  // content starts at 38, and its 20 bytes end at 58, the size asserted above.
  EXPECT_EQ(zip.substr(30, 8), "mimetype");
  EXPECT_EQ(zip.substr(38, 20), "application/epub+zip");
  const Archive archive = ReadArchive(zip);
  ASSERT_FALSE(archive.names.empty());
  EXPECT_EQ(archive.names.front(), "mimetype");
  EXPECT_NE(archive.files.at("META-INF/container.xml").find("OEBPS/content.opf"),
            std::string::npos);
  const std::string& opf = archive.files.at("OEBPS/content.opf");
  const std::regex href(R"re(href="([^"]+)")re");
  std::size_t listed = 0;
  for (auto it = std::sregex_iterator(opf.begin(), opf.end(), href); it != std::sregex_iterator();
       ++it, ++listed) {
    // Links in the package document are relative to its own folder, hence the prefix.
    EXPECT_EQ(archive.files.count("OEBPS/" + (*it)[1].str()), 1u) << (*it)[1];
  }
  // mimetype, container and the package document are not in the manifest.
  EXPECT_EQ(listed + 3, archive.names.size());
}

TEST(EpubArchive, Crc32OfTheCheckString) {
  // The first argument is the CRC so far, 0 for a new one. A result can be passed straight back in
  // to continue.
  EXPECT_EQ(epub::Crc32(0, "123456789", 9), 0xCBF43926u);
  // Continued in two calls, as the writer feeds a chapter piece by piece.
  EXPECT_EQ(epub::Crc32(epub::Crc32(0, "1234", 4), "56789", 5), 0xCBF43926u);
}

struct NavCase {
  const char* name;
  std::string book;
  std::vector<std::string> before;  // entries ahead of the headings
  std::vector<int> depths;          // of every entry
};

// Numbered lines that begin again at 1 in each chapter are its sections.
std::string SectionedBook() {
  // Nine numbered lines, each with body text of its own: three sections in the first chapter, two
  // in the second, one in the third. That gives the depths 0 1 1 1 0 1 1 0 1 expected below.
  std::string book;
  for (const char* line :
       {"第一章 起", "1.甲", "2.乙", "3.丙", "第二章 承", "1.丁", "2.戊", "第三章 转", "1.己"}) {
    book += std::string(line) + "\n\n";
    for (int k = 0; k < 6; ++k) book += "　　日子如流水，一天又过去了。\n";
  }
  return book;
}

TEST(EpubNavigation, EntriesAreTheHeadingsInOrderAfterTheTitleForFrontMatter) {
  // Depth depends on which levels the book has: a chapter is at 0 on its own, at 1 under a volume
  // and at 2 under a volume and a part. Front matter of nothing but blank lines gets no entry.
  const std::vector<NavCase> cases = {
      {"front matter",
       "《山河》\n作者：某人\n\n第一章 起\n甲。\n第二章 承\n乙。\n",
       {"山河"},
       {0, 0, 0}},
      {"heading first", "第一章 起\n甲。\n第二章 承\n乙。\n", {}, {0, 0}},
      {"blank front matter", "\n　　\n第一章 起\n甲。\n", {}, {0}},
      {"volumes nest chapters",
       "第一卷 春\n第一章 起\n甲。\n第二章 承\n乙。\n第二卷 夏\n第三章 转\n丙。\n",
       {},
       {0, 1, 1, 0, 1}},
      {"parts under volumes",
       "第一卷 春\n第一部 上\n第一章 起\n甲。\n第二部 下\n第二章 承\n",
       {},
       {0, 1, 2, 1, 2}},
      {"sections under chapters", SectionedBook(), {}, {0, 1, 1, 1, 0, 1, 1, 0, 1}},
  };
  for (const NavCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Archive archive = ReadArchive(Epub(c.book, "山河.txt"));
    const std::vector<NavEntry> entries = NavEntries(archive.files.at("OEBPS/nav.xhtml"));
    std::vector<std::string> expected = c.before;
    // The expected labels come from the scanner itself, so a change in the heading rules moves
    // both sides together and the test still compares the writer with the scan.
    for (const std::string& text : ScannedTexts(c.book)) expected.push_back(text);
    EXPECT_EQ(Labels(entries), expected);
    std::vector<int> depths;
    for (const NavEntry& e : entries) depths.push_back(e.depth);
    EXPECT_EQ(depths, c.depths);
    // The NCX says the same, one navPoint per entry, in play order.
    const std::string& ncx = archive.files.at("OEBPS/toc.ncx");
    // playOrder counts from 1 while k counts from 0. Label and target are taken from the
    // navigation document, so the two tables of contents are held to each other; nesting in the
    // NCX is not checked here.
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const std::string point = "playOrder=\"" + std::to_string(k + 1) + "\"><navLabel><text>" +
                                entries[k].label + "</text></navLabel><content src=\"" +
                                entries[k].file + "\"/>";
      EXPECT_NE(ncx.find(point), std::string::npos) << point;
    }
    // Each entry's document opens with its heading, <h1> for a volume to <h4> for a section.
    fenmark_options options{sizeof options, FENMARK_RULES_EXTENDED, 0};
    std::vector<ApiHeading> headings;
    ASSERT_EQ(fenmark_scan_memory(c.book.data(), c.book.size(), &options, KeepHeading, &headings,
                                  nullptr),
              FENMARK_OK);
    for (std::size_t k = 0; k < headings.size(); ++k) {
      // The title entry for front matter has no heading behind it, so the headings start after it:
      // with one such entry, heading 0 is entry 1.
      const NavEntry& e = entries[c.before.size() + k];
      // The tag follows the heading's level, not its depth in the navigation. A chapter has level
      // 2 and opens with <h3> even in a book without volumes, where its depth is 0.
      const std::string h = "h" + std::to_string(headings[k].level + 1);
      EXPECT_NE(archive.files.at("OEBPS/" + e.file).find("<" + h + ">" + e.label + "</" + h + ">"),
                std::string::npos)
          << e;
    }
  }
}

TEST(EpubNavigation, ABookWithoutHeadingsIsCutIntoNumberedPartsAtParagraphEnds) {
  std::string book;
  for (int k = 0; k < 1000; ++k)
    book += "　　这是一段没有标题的文字，第" + std::to_string(k) + "段。\n";
  // The paragraphs contain 第 and a number, so this makes sure that none is taken for a heading;
  // otherwise the book would be divided by headings and not by size.
  ASSERT_TRUE(ScannedTexts(book).empty());
  const Archive archive = ReadArchive(Epub(book));
  const std::vector<NavEntry> entries = NavEntries(archive.files.at("OEBPS/nav.xhtml"));
  // The book is 54,890 bytes: 52 in each paragraph plus 2,890 digits. Parts of at most 20,480
  // bytes cannot cover that in two.
  ASSERT_GE(entries.size(), 3u);
  std::string joined;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    EXPECT_EQ(entries[k].label, std::to_string(k + 1));
    const std::string& xhtml = archive.files.at("OEBPS/" + entries[k].file);
    EXPECT_FALSE(std::regex_search(xhtml, std::regex("<h[1-4]>"))) << "parts are not headings";
    const std::string body = Body(xhtml);
    // Every part but the last holds 10 to 20 KB of the book, and no paragraph is cut.
    const std::regex paragraph(R"(<p style="text-indent:2em">([^<]*)</p>\n)");
    std::size_t bytes = 0;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), paragraph);
         it != std::sregex_iterator(); ++it) {
      // Puts back the two ideographic spaces that the writer turned into text-indent:2em, so that
      // the joined text can be compared with the source byte for byte.
      joined += "　　" + (*it)[1].str() + "\n";
      // Counted as in the book, not as in the XHTML: the paragraph's text plus 7 bytes for the two
      // three-byte spaces and the line end.
      bytes += (*it)[1].length() + std::strlen("　　\n");
    }
    // The last part takes whatever remains, so it may fall below the lower limit.
    if (k + 1 < entries.size()) {
      EXPECT_GE(bytes, 10u * 1024) << k;
      EXPECT_LE(bytes, 20u * 1024) << k;
    }
  }
  // Equality shows that no paragraph was lost, repeated, cut or moved between parts. It also
  // catches one that the pattern above failed to match.
  EXPECT_EQ(joined, book);
}

TEST(EpubNavigation, ABookWithNoTextStillHasOneEntry) {
  // Empty and blank books are converted, not refused, and the one entry takes its label from the
  // file name.
  for (const char* book : {"", "\n\n　　\n"}) {
    const Archive archive = ReadArchive(Epub(book, "空.txt"));
    const std::vector<NavEntry> entries = NavEntries(archive.files.at("OEBPS/nav.xhtml"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].label, "空");
  }
}

struct TextCase {
  const char* name;
  std::string book;  // after a first heading line
  std::string body;  // the first chapter's body after its heading
};

TEST(EpubText, LinesBecomeParagraphs) {
  // An ideographic space indents by 1em, two ordinary spaces by 1em and a tab by 2em. A lone
  // carriage return ends a line just as LF and CRLF do. The zero byte is added as a string of its
  // own because a literal would be cut at it.
  const std::vector<TextCase> cases = {
      {"blank lines dropped, indentation kept", "　　甲。\n\n  乙。\r\n\r\n丙。\r\t丁\n",
       "<p style=\"text-indent:2em\">甲。</p>\n<p style=\"text-indent:1em\">乙。</p>\n"
       "<p>丙。</p>\n<p style=\"text-indent:2em\">丁</p>\n"},
      {"markup escaped", "a<b & c>d\n", "<p>a&lt;b &amp; c&gt;d</p>\n"},
      {"control characters dropped", "甲\x01\x1b乙\x7f丙" + std::string(1, '\0') + "丁\n",
       "<p>甲乙丙丁</p>\n"},
      {"U+2029 ends a line", "甲\xe2\x80\xa9乙\n", "<p>甲</p>\n<p>乙</p>\n"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    // With the heading on the first line there is no front matter, so the chapter under test is
    // c1.xhtml.
    const Archive archive = ReadArchive(Epub("第一章 起\n" + c.book));
    const std::string body = Body(archive.files.at("OEBPS/c1.xhtml"));
    EXPECT_EQ(body, "<h3>第一章 起</h3>\n" + c.body);
  }
}

TEST(EpubText, AFirstParagraphOnTheHeadingsLineFollowsTheHeading) {
  const std::string book =
      "第一回 争宠爱金莲惹气　　话说西门庆娶了妇人。\n次日。\n第二回 又一回\n完。\n";
  const std::vector<std::string> headings = ScannedTexts(book);
  ASSERT_EQ(headings.size(), 2u);
  // The heading stops at the two ideographic spaces. The writer has to take up the rest of that
  // line as a paragraph, and the gap leaves no indent on it.
  ASSERT_EQ(headings[0], "第一回 争宠爱金莲惹气");
  const Archive archive = ReadArchive(Epub(book));
  EXPECT_EQ(Body(archive.files.at("OEBPS/c1.xhtml")),
            "<h3>第一回 争宠爱金莲惹气</h3>\n<p>话说西门庆娶了妇人。</p>\n<p>次日。</p>\n");
}

TEST(EpubText, BytesThatAreNotTextBecomeReplacementCharacters) {
  // GBK: 第一章 起, then 甲乙, a lead byte with no trail the table lists, and a real '?'.
  const std::string gbk = "\xb5\xda\xd2\xbb\xd5\xc2 \xc6\xf0\n\xbc\xd7\xd2\xd2\x81 ?\n";
  // Only the lead byte 0x81 is replaced. The space after it is kept, and the book's own question
  // mark stays distinct from a replacement.
  EXPECT_EQ(Body(ReadArchive(Epub(gbk)).files.at("OEBPS/c1.xhtml")),
            "<h3>第一章 起</h3>\n<p>甲乙\xef\xbf\xbd ?</p>\n");
  // UTF-8 with ill-formed bytes past the part that tells the encoding; the last character cut
  // by the book's end.
  std::string utf8 = "第一章 起\n" + std::string(70000, 'a') + "\n第二章 承\n甲\xff乙\xe4\xb8";
  // The stray 0xFF gives one replacement character, and the two bytes left of the cut last
  // character give one between them, not one each.
  const Archive archive = ReadArchive(Epub(utf8));
  EXPECT_EQ(Body(archive.files.at("OEBPS/c2.xhtml")),
            "<h3>第二章 承</h3>\n<p>甲\xef\xbf\xbd乙\xef\xbf\xbd</p>\n");
}

TEST(EpubMetadata, TitleCreatorLanguageAndIdentifier) {
  struct Case {
    const char* name;
    std::string book;
    const char* file;
    std::string title, creator, language;
  };
  const std::string big5Heading = "\xb2\xc4\xa4\x40\xb3\xb9 \xb0\x5f\n";  // 第一章 起
  // A title in 《》 wins over the file name; without one, the name is used with its folder and
  // extension removed. The 著 after the author's name is not part of the creator.
  const std::vector<Case> cases = {
      {"stated title and author", "《长河落日》\n作者：王小二　著\n第一章 起\n这是说。\n",
       "dir/file.txt", "长河落日", "王小二", "zh-Hans"},
      {"file name", "第一章 起\n他们来了。\n", "/books/落日.txt", "落日", "", "zh-Hans"},
      {"traditional characters", "第一章 起\n這時他們說，國家還會來。\n", "a.txt", "a", "",
       "zh-Hant"},
      {"Big5", big5Heading + big5Heading, "b.txt", "b", "", "zh-Hant"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string opf = ReadArchive(Epub(c.book, c.file)).files.at("OEBPS/content.opf");
    EXPECT_NE(opf.find("<dc:title>" + c.title + "</dc:title>"), std::string::npos) << opf;
    // For a book with no author the string searched for is an empty creator element, which must
    // not appear.
    EXPECT_EQ(opf.find("<dc:creator>" + c.creator + "</dc:creator>") != std::string::npos,
              !c.creator.empty())
        << opf;
    EXPECT_NE(opf.find("<dc:language>" + c.language + "</dc:language>"), std::string::npos) << opf;
  }
  const auto identifier = [](const std::string& book) {
    const std::string opf = ReadArchive(Epub(book)).files.at("OEBPS/content.opf");
    std::smatch m;
    EXPECT_TRUE(std::regex_search(opf, m, std::regex("<dc:identifier id=\"book-id\">([^<]+)<")));
    // The match holds iterators into opf, so its text is copied out before opf is destroyed.
    return m[1].str();
  };
  const std::string id = identifier("第一章 起\n甲。\n");
  EXPECT_TRUE(
      std::regex_match(id, std::regex("urn:uuid:[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}")))
      << id;
  // The same book gives the same identifier and one changed character gives another, so it cannot
  // come from a clock or a random source.
  EXPECT_EQ(identifier("第一章 起\n甲。\n"), id);
  EXPECT_NE(identifier("第一章 起\n乙。\n"), id);
}

// A result other than 0 from the write callback ends the conversion with FENMARK_STOPPED.
int StopAtOnce(const void*, size_t, void*) { return 1; }

TEST(EpubResults, ArgumentsStopsAndFiles) {
  const std::string book = "第一章 起\n甲。\n";
  EXPECT_EQ(fenmark_epub_memory(book.data(), book.size(), nullptr, nullptr, StopAtOnce, nullptr),
            FENMARK_STOPPED);
  EXPECT_EQ(fenmark_epub_memory(nullptr, 1, nullptr, nullptr, Append, nullptr), FENMARK_E_ARGUMENT);
  EXPECT_EQ(fenmark_epub_memory(book.data(), book.size(), nullptr, nullptr, nullptr, nullptr),
            FENMARK_E_ARGUMENT);
  // No text: refused before a byte of an archive is written.
  std::string image = "\x89PNG\r\n\x1a\n";
  // 37 and 251 have no common factor, so each run of 251 bytes takes every value from 0 to 250
  // once: k = 7 gives 259 % 251 = 8.
  for (int k = 0; k < 4096; ++k) image += static_cast<char>(k * 37 % 251);
  std::string written;
  EXPECT_EQ(fenmark_epub_memory(image.data(), image.size(), nullptr, nullptr, Append, &written),
            FENMARK_E_ENCODING);
  EXPECT_TRUE(written.empty());

  ScratchDir dir;
  const std::string path = dir.File("书.txt");
  WriteFile(path, book);
  fenmark_options options{sizeof options, FENMARK_RULES_EXTENDED, 0};
  EXPECT_EQ(fenmark_epub_file(path.c_str(), dir.File("书.epub").c_str(), &options), FENMARK_OK);
  const Archive archive = ReadArchive(ReadFile(dir.File("书.epub")));
  EXPECT_NE(archive.files.at("OEBPS/content.opf").find("<dc:title>书</dc:title>"),
            std::string::npos);
  EXPECT_EQ(fenmark_epub_file(dir.File("none.txt").c_str(), dir.File("x.epub").c_str(), nullptr),
            FENMARK_E_OPEN);
  // A book that cannot be opened must not leave an empty target behind.
  EXPECT_FALSE(FileExists(dir.File("x.epub")));
  EXPECT_EQ(fenmark_epub_file(path.c_str(), dir.File("no/such/dir.epub").c_str(), nullptr),
            FENMARK_E_WRITE);
  EXPECT_EQ(fenmark_epub_file(path.c_str(), nullptr, nullptr), FENMARK_E_ARGUMENT);
  // The book as its own target is refused, and left as it was.
  EXPECT_EQ(fenmark_epub_file(path.c_str(), path.c_str(), nullptr), FENMARK_E_ARGUMENT);
  EXPECT_EQ(ReadFile(path), book);
  // A failure leaves an earlier archive in place.
  WriteFile(dir.File("image.txt"), "\x89PNG\r\n\x1a\n" + std::string(4096, '\x01'));
  // The target is the archive written by the successful call above, so this step depends on that
  // one having run first.
  EXPECT_EQ(fenmark_epub_file(dir.File("image.txt").c_str(), dir.File("书.epub").c_str(), nullptr),
            FENMARK_E_ENCODING);
  EXPECT_EQ(ReadArchive(ReadFile(dir.File("书.epub"))).names.front(), "mimetype");
  // Nor may a partial file remain beside the target after the failure.
  EXPECT_FALSE(FileExists(dir.File("书.epub.part")));
}

struct LargestWrite {
  std::size_t largest = 0;
  std::uint64_t total = 0;
};

// Keeps sizes only, so the test does not gather the megabytes of output itself.
int Measure(const void*, size_t size, void* user) {
  auto* m = static_cast<LargestWrite*>(user);
  m->largest = std::max(m->largest, size);
  m->total += size;
  return 0;
}

TEST(EpubResults, AChapterOfManyMegabytesIsStreamedNotHeld) {
  // One heading, then 8 MB in one line: no part of the writer may hold the chapter whole.
  std::string book = "第一章 起\n";
  // 8,388,608 bytes without a line end, so a writer that waits for a whole line before passing it
  // on would fail as well.
  book.append(8 << 20, 'a');
  LargestWrite m;
  ASSERT_EQ(fenmark_epub_memory(book.data(), book.size(), nullptr, nullptr, Measure, &m),
            FENMARK_OK);
  // Entries are stored uncompressed, so the archive has to be larger than the book; a smaller
  // total would mean that text was dropped.
  EXPECT_GT(m.total, book.size());
  // The limit is 262,144 bytes, one thirty-second of the chapter.
  EXPECT_LT(m.largest, 256u * 1024);
}

}  // namespace
}  // namespace fenmark::test

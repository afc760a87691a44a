/*
 * Has the library write its list file for the book, reads that file back whole, and prints it
 * either as it is or parsed into entries with titles turned from code page 936 into UTF-8. Output
 * goes into the caller's StandardOutput, and the caller has to flush it.
 */
#include "tool/legacy_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/codecs/codepages.h"
#include "core/text/unicode.h"
#include "fenmark.h"
#include "legacy/list_file.h"
#include "tool/book_errors.h"
#include "tool/messages.h"
#include "tool/output.h"

namespace fenmark::tool {
namespace {

// ok tells an empty file, which is a success, from one that could not be opened or read.
std::string ReadFile(const char* path, bool* ok) {
  std::string bytes;
  std::FILE* f = std::fopen(path, "rb");
  *ok = f != nullptr;
  if (f == nullptr) return bytes;
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  *ok = std::ferror(f) == 0;
  std::fclose(f);
  return bytes;
}

std::string FromGbk(const std::string& bytes) {
  // One or two GBK bytes give one UTF-16 unit, so as many units as bytes are enough: the two bytes
  // B5 DA become the single unit 第.
  std::u16string units(bytes.size(), u'\0');
  std::size_t count = 0;
  if (!codepages::DecodeBlock(936, reinterpret_cast<const unsigned char*>(bytes.data()),
                              bytes.size(), units.data(), &count, nullptr)) {
    // A title that fails to decode becomes empty instead of being printed in part.
    count = 0;
  }
  std::string utf8;
  AppendUtf8(std::u16string_view(units.data(), count), utf8);
  return utf8;
}

}  // namespace

int PrintLegacyList(const std::string& book, ListFormat format, StandardOutput& out) {
  const std::string problem = BookProblem(book);
  if (!problem.empty()) {
    Complain("cannot open " + book + ": " + problem);
    return 1;
  }
  // Zeroed, so that it reads as an empty string if the call fails before writing a path.
  char listPath[FENMARK_OUT_PATH_BYTES] = {};
  if (FindAndCreateAuotBookMark(book.c_str(), listPath) != 1) {
    Complain("no list for " + book + ": " + ListProblem(book, listPath));
    return 1;
  }
  bool read = false;
  const std::string bytes = ReadFile(listPath, &read);
  if (!read) {
    Complain(std::string("cannot read the list file ") + listPath + ": " + std::strerror(errno));
    return 1;
  }
  // Comes before parsing, so an incomplete last entry does not matter to raw output.
  if (format == ListFormat::kRaw) {
    out.Put(bytes);
    return 0;
  }
  std::vector<ListEntry> entries;
  // Acted on only after the loop: the entries that were parsed are printed and the JSON array
  // closed before the error is told.
  const bool wellFormed = ParseListFile(bytes, &entries);
  if (format == ListFormat::kJson) out.Put(entries.empty() ? "[" : "[\n");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string title = FromGbk(entries[i].title);
    if (format == ListFormat::kJson) {
      out.Put("  {\"title\": " + JsonString(title) + ", \"offset\": " +
              std::to_string(entries[i].offset) + "}" + (i + 1 < entries.size() ? ",\n" : "\n"));
    } else {
      out.Put(std::to_string(entries[i].offset) + "\t" + Escaped(title) + "\n");
    }
  }
  if (format == ListFormat::kJson) out.Put("]\n");
  if (!wellFormed) {
    Complain(std::string("the list file ends in an incomplete entry: ") + listPath);
    return 1;
  }
  return 0;
}

}  // namespace fenmark::tool

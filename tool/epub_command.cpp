/*
 * Reads the arguments in one pass, has the library write the EPUB in a single call, and turns its
 * result into exit status 0 or 1, with 2 kept for bad usage.
 */
#include "tool/epub_command.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "fenmark.h"
#include "tool/book_errors.h"

namespace fenmark::tool {
namespace {

int Usage() {
  std::fputs("usage: fenmark --epub OUT.epub [--rules extended|legacy] BOOK\n", stderr);
  return 2;
}

}  // namespace

int RunEpubCommand(int argc, char** argv) {
  fenmark_options options{};
  options.size = sizeof options;
  options.rules = FENMARK_RULES_EXTENDED;
  const char* out = nullptr;
  const char* book = nullptr;
  // The first plain argument is the output and the second the book; a third is refused.
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rules") == 0 && i + 1 < argc) {
      const std::string rules = argv[++i];
      if (rules == "extended") {
        options.rules = FENMARK_RULES_EXTENDED;
      } else if (rules == "legacy") {
        options.rules = FENMARK_RULES_LEGACY;
      } else {
        return Usage();
      }
    } else if (out == nullptr) {
      out = argv[i];
    } else if (book == nullptr) {
      book = argv[i];
    } else {
      return Usage();
    }
  }
  if (out == nullptr || book == nullptr) return Usage();
  // A failed open is looked into by BookProblem for a more exact reason; when that finds none, the
  // library's own message is used.
  const int result = fenmark_epub_file(book, out, &options);
  if (result == FENMARK_OK) return 0;
  const std::string problem = result == FENMARK_E_OPEN ? BookProblem(book) : "";
  // A write failure is about the output path, so that is named; other failures name the book.
  std::fprintf(stderr, "fenmark: %s: %s\n", result == FENMARK_E_WRITE ? out : book,
               problem.empty() ? fenmark_error_message(result) : problem.c_str());
  return 1;
}

}  // namespace fenmark::tool

// fenmark [options] BOOK...: the headings of each book through the modern API, or the legacy
// export's list.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "fenmark.h"
#include "tool/book_list.h"
#include "tool/book_pool.h"
#include "tool/epub_command.h"
#include "tool/legacy_list.h"
#include "tool/messages.h"
#include "tool/standard_output.h"

namespace fenmark::tool {
namespace {

// Printed on standard output with status 0 for --help, and on standard error with status 2 after a
// usage mistake.
const char kUsage[] =
    "usage: fenmark [--json | --jsonl | --tsv] [--rules R] [--jobs N] [-r] BOOK|DIR...\n"
    "       fenmark --legacy [--json] BOOK\n"
    "       fenmark --raw BOOK\n"
    "       fenmark --epub OUT.epub [--rules R] BOOK   the book as an EPUB, its headings the "
    "contents\n"
    "\n"
    "Finds the chapter headings of plain-text Chinese novels (UTF-8, UTF-16, GBK or Big5).\n"
    "Per heading it prints the exact byte offset of its first character, its line, its level\n"
    "(volume, part, chapter), and volume / part / text, book after book in the order given,\n"
    "each heading as it is found.\n"
    "BOOK - reads standard input (a file or a pipe); a directory stands for every *.txt in it\n"
    "(any case).\n"
    "\n"
    "  --json     a JSON array of heading objects (one book), or of {book, encoding, headings}\n"
    "  --jsonl    one JSON object per heading and line, with the book's path\n"
    "  --tsv      tab-separated columns with a header line\n"
    "  --rules R  heading rules: extended (the default: what readers expect, indented,\n"
    "             numbered and prologue headings too) or legacy (the legacy list's headings)\n"
    "  --jobs N   scan N books at once (default: the number of cores)\n"
    "  -r         directories recursively\n"
    "  --legacy   the legacy export's list: offset (with its encoding's bias), TAB, title\n"
    "  --raw      the legacy export's list file, its bytes unchanged (code page 936)\n"
    "  --         ends the options\n"
    "  --help     this text\n"
    "\n"
    "Exit status: 0 done, 1 a book could not be scanned (the others still are), 2 bad usage.\n";

int Usage(const std::string& message) {
  std::fprintf(stderr, "fenmark: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// Takes the error number as an argument because errno may have changed since the write that
// failed.
int OutputFailed(int error) {
  Complain(std::string("cannot write the output: ") + std::strerror(error));
  return 1;
}

int Main(int argc, char** argv) {
  // Recognised only as the first argument, since that command parses the rest its own way;
  // anywhere later --epub is an unknown option.
  if (argc > 1 && std::strcmp(argv[1], "--epub") == 0) return RunEpubCommand(argc, argv);
  RunSettings settings;
  settings.options.size = sizeof settings.options;
  settings.options.rules = FENMARK_RULES_EXTENDED;
  // hardware_concurrency may return 0 when the number is not known, and at least one job is
  // needed.
  settings.jobs = std::max(1u, std::thread::hardware_concurrency());
  // Kept apart from settings.format so that a second format option is refused even when it repeats
  // the first.
  bool formatGiven = false;
  bool rulesGiven = false;
  bool legacy = false;
  bool raw = false;
  bool optionsEnded = false;
  bool recursive = false;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone - and an empty argument count as books, not options. After -- everything does, so a
    // file named -r can be given.
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      args.push_back(arg);
    } else if (arg == "-r") {
      recursive = true;
    } else if (arg == "--jobs" || arg == "-j") {
      if (i + 1 >= argc) return Usage(arg + " needs a number");
      const std::string value = argv[++i];
      char* stop = nullptr;
      const unsigned long n = std::strtoul(value.c_str(), &stop, 10);
      // strtoul stops at the first character that is no digit, so 8x leaves stop at x and is
      // refused. A value of -1 wraps to a huge number and an overflow gives ULONG_MAX; both fail
      // the upper limit.
      if (value.empty() || *stop != '\0' || n == 0 || n > 1024) {
        return Usage("--jobs takes a number from 1 to 1024");
      }
      settings.jobs = static_cast<unsigned>(n);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      // This path returns before StandardOutput is used, so it flushes here itself: a full disk
      // may show only at the flush.
      if (std::fputs(kUsage, stdout) < 0 || std::fflush(stdout) != 0) return OutputFailed(errno);
      return 0;
    } else if (arg == "--json" || arg == "--jsonl" || arg == "--tsv") {
      if (formatGiven) return Usage("give at most one of --json, --jsonl and --tsv");
      formatGiven = true;
      settings.format = arg == "--json"    ? Format::kJson
                        : arg == "--jsonl" ? Format::kJsonl
                                           : Format::kTsv;
    } else if (arg == "--legacy") {
      legacy = true;
    } else if (arg == "--raw") {
      raw = true;
    } else if (arg == "--rules") {
      if (i + 1 >= argc) return Usage("--rules needs a value");
      const std::string rules = argv[++i];
      if (rules != "legacy" && rules != "extended") return Usage("unknown rules " + rules);
      settings.options.rules = rules == "legacy" ? FENMARK_RULES_LEGACY : FENMARK_RULES_EXTENDED;
      // Set even when the default is named, so that --legacy --rules extended is refused too.
      rulesGiven = true;
    } else {
      return Usage("unknown option " + arg);
    }
  }
  if (args.empty()) return Usage("no book given");
  // The first read uses standard input up, so a second - is refused before any scan starts.
  if (std::count(args.begin(), args.end(), "-") > 1) {
    return Usage("standard input (-) can be read only once");
  }
  // Combinations are checked after the loop, which makes the order of options irrelevant: --json
  // --legacy and --legacy --json mean the same.
  if (legacy || raw) {
    if (legacy && raw) return Usage("give at most one of --legacy and --raw");
    if (rulesGiven) return Usage("--rules does not apply to the legacy list, which has its own");
    if (settings.format == Format::kJsonl || settings.format == Format::kTsv) {
      return Usage("--legacy and --raw print only text or --json");
    }
    // Only --json can still be meant here, as the other two formats were refused just above.
    if (raw && formatGiven) return Usage("--raw prints the list file's bytes only");
    if (args.size() != 1) return Usage("the legacy list is made of one book file at a time");
    if (args[0] == "-") {
      return Usage("the legacy export reads a book file by its name, not standard input");
    }
  }

  StandardOutput out;
  int status;
  if (legacy || raw) {
    status = PrintLegacyList(args[0],
                             raw                                ? ListFormat::kRaw
                             : settings.format == Format::kJson ? ListFormat::kJson
                                                                : ListFormat::kText,
                             out);
  } else {
    std::vector<std::string> books;
    bool listed = true;
    // AddBooks stands left of && so that it runs for every argument; the other way round, one bad
    // argument would skip all those after it.
    for (const std::string& arg : args) listed = AddBooks(arg, recursive, books) && listed;
    // With no book to scan, this ends before ScanBooks and prints nothing on standard output, not
    // even an empty JSON array.
    if (books.empty()) return 1;
    // Books that were found are scanned even if another argument failed, but the status is then 1.
    status = ScanBooks(books, settings, out) && listed ? 0 : 1;
  }
  // Put writes only when its buffer is full, so the last part of the output, often all of it,
  // leaves here. A write failure replaces the scan's status.
  if (!out.Flush()) return OutputFailed(out.error());
  return status;
}

}  // namespace
}  // namespace fenmark::tool

int main(int argc, char** argv) {
  try {
    return fenmark::tool::Main(argc, argv);
  } catch (const std::bad_alloc&) {
    // A fixed string through fputs, because building a std::string for Complain would need memory
    // again.
    std::fputs("fenmark: out of memory\n", stderr);
    return 1;
  }
}

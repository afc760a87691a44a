// fenmark [options] BOOK...: the headings of each book through the modern API, or the legacy
// export's list.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/codecs/codepages.h"
#include "core/text/unicode.h"
#include "fenmark.h"
#include "legacy/list_file.h"
#include "tool/book_errors.h"
#include "tool/epub_command.h"
#include "tool/output.h"

namespace fenmark::tool {
namespace {

const char kUsage[] =
    "usage: fenmark [--json | --jsonl | --tsv] [--rules R] [--jobs N] [-r] BOOK|DIR...\n"
    "       fenmark --legacy [--json] BOOK\n"
    "       fenmark --raw BOOK\n"
    "       fenmark --epub OUT.epub [--rules R] BOOK   the book as an EPUB, its headings the "
    "contents\n"
    "\n"
    "Finds the chapter headings of plain-text Chinese novels (UTF-8, UTF-16, GBK or Big5).\n"
    "Per heading it prints the exact byte offset of its first character, its line, its level\n"
    "(volume, part, chapter), and volume / part / text, book after book in the order given.\n"
    "BOOK - reads standard input; a directory stands for every *.txt in it.\n"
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

enum class Format { kText, kJson, kJsonl, kTsv, kLegacy, kLegacyJson, kRaw };

const char* EncodingName(fenmark_encoding encoding) {
  switch (encoding) {
    case FENMARK_UTF8:
      return "utf-8";
    case FENMARK_UTF16BE:
      return "utf-16be";
    case FENMARK_UTF16LE:
      return "utf-16le";
    case FENMARK_GBK:
      return "gbk";
    case FENMARK_BIG5:
      return "big5";
  }
  return "unknown";
}

const char* LevelName(fenmark_level level) {
  switch (level) {
    case FENMARK_VOLUME:
      return "volume";
    case FENMARK_PART:
      return "part";
    case FENMARK_CHAPTER:
      break;
  }
  return "chapter";
}

// Output goes through one buffer; a failed write (a full disk, a closed pipe) is told once.
class Output {
 public:
  void Put(const std::string& text) {
    buffer_ += text;
    if (buffer_.size() >= (1u << 16)) Flush();
  }
  bool Flush() {
    if (!failed_ && !buffer_.empty() &&
        (std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size() ||
         std::fflush(stdout) != 0)) {
      failed_ = true;
      error_ = errno;
    }
    buffer_.clear();
    return !failed_;
  }
  bool failed() const { return failed_; }
  int error() const { return error_; }

 private:
  std::string buffer_;
  bool failed_ = false;
  int error_ = 0;
};

void Complain(const std::string& message) {
  std::fprintf(stderr, "fenmark: %s\n", message.c_str());
}

// Progress for a person watching: only when standard error is a terminal.
class Progress {
 public:
  explicit Progress(std::size_t total) : total_(total), shown_(::isatty(STDERR_FILENO) == 1) {}
  void Done(std::uint64_t bytes) {
    if (!shown_) return;
    ++done_;
    bytes_ += bytes;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::fprintf(stderr, "\r%zu of %zu books, %.1f MB/s ", done_, total_,
                 seconds > 0 ? static_cast<double>(bytes_) / 1e6 / seconds : 0.0);
    if (done_ == total_) std::fputc('\n', stderr);
  }

 private:
  std::size_t total_;
  bool shown_;
  std::size_t done_ = 0;
  std::uint64_t bytes_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

struct Collected {
  std::vector<Entry> entries;
  fenmark_summary summary{};
  bool ok = false;
  std::string error;  // why the book could not be scanned
};

int Collect(const fenmark_heading* heading, void* user) {
  Entry entry;
  entry.text = heading->text;
  entry.volume = heading->volume;
  entry.part = heading->part;
  entry.level = LevelName(heading->level);
  entry.offset = heading->offset;
  entry.length = heading->length;
  entry.line = heading->line;
  static_cast<Collected*>(user)->entries.push_back(std::move(entry));
  return 0;
}

bool ReadStandardInput(std::string& bytes) {
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) bytes.append(buffer, n);
  return std::ferror(stdin) == 0;
}

// Scans one book; on failure collected.error says why.
void ScanOne(const std::string& book, const fenmark_options& options, Collected& collected) {
  int result;
  if (book == "-") {
    std::string bytes;
    if (!ReadStandardInput(bytes)) {
      collected.error = std::string("cannot read standard input: ") + std::strerror(errno);
      return;
    }
    result = fenmark_scan_memory(bytes.data(), bytes.size(), &options, Collect, &collected,
                                 &collected.summary);
  } else {
    // Refused before the library opens anything: a FIFO or a device is no book.
    const std::string problem = BookProblem(book);
    if (!problem.empty()) {
      collected.error = "cannot scan " + book + ": " + problem;
      return;
    }
    result = fenmark_scan_file(book.c_str(), &options, Collect, &collected, &collected.summary);
  }
  collected.ok = result == FENMARK_OK;
  if (collected.ok) return;
  std::string reason = fenmark_error_message(result);
  if (result == FENMARK_E_OPEN && book != "-") {
    const std::string problem = BookProblem(book);
    if (!problem.empty()) reason = problem;
  }
  collected.error = "cannot scan " + book + ": " + reason;
}

// Books scanned by a pool of threads, handed out in the order given as each is done.
class BookPool {
 public:
  BookPool(const std::vector<std::string>& books, const fenmark_options& options, unsigned jobs)
      : books_(books), options_(options), results_(books.size()) {
    const unsigned count =
        std::max(1u, std::min<unsigned>(jobs, static_cast<unsigned>(books.size())));
    for (unsigned k = 0; k < count; ++k) workers_.emplace_back([this] { Work(); });
  }
  ~BookPool() {
    next_ = books_.size();
    for (std::thread& worker : workers_) worker.join();
  }
  Collected Take(std::size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return results_[index].has_value(); });
    Collected collected = std::move(*results_[index]);
    results_[index].reset();
    return collected;
  }

 private:
  void Work() {
    for (std::size_t index; (index = next_++) < books_.size();) {
      Collected collected;
      try {
        ScanOne(books_[index], options_, collected);
      } catch (const std::bad_alloc&) {
        collected = Collected{};
        collected.error = "cannot scan " + books_[index] + ": out of memory";
      }
      const std::lock_guard<std::mutex> lock(mutex_);
      results_[index] = std::move(collected);
      ready_.notify_all();
    }
  }

  const std::vector<std::string>& books_;
  const fenmark_options& options_;
  std::vector<std::optional<Collected>> results_;
  std::atomic<std::size_t> next_{0};
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::thread> workers_;
};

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
  std::u16string units(bytes.size(), u'\0');
  std::size_t count = 0;
  if (!codepages::DecodeBlock(936, reinterpret_cast<const unsigned char*>(bytes.data()),
                              bytes.size(), units.data(), &count, nullptr)) {
    count = 0;
  }
  std::string utf8;
  AppendUtf8(std::u16string_view(units.data(), count), utf8);
  return utf8;
}

int RunLegacy(const std::string& book, Format format, Output& out) {
  const std::string problem = BookProblem(book);
  if (!problem.empty()) {
    Complain("cannot open " + book + ": " + problem);
    return 1;
  }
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
  if (format == Format::kRaw) {
    out.Put(bytes);
    return 0;
  }
  std::vector<ListEntry> entries;
  const bool wellFormed = ParseListFile(bytes, &entries);
  if (format == Format::kLegacyJson) out.Put(entries.empty() ? "[" : "[\n");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string title = FromGbk(entries[i].title);
    if (format == Format::kLegacyJson) {
      out.Put("  {\"title\": " + JsonString(title) + ", \"offset\": " +
              std::to_string(entries[i].offset) + "}" + (i + 1 < entries.size() ? ",\n" : "\n"));
    } else {
      out.Put(std::to_string(entries[i].offset) + "\t" + Escaped(title) + "\n");
    }
  }
  if (format == Format::kLegacyJson) out.Put("]\n");
  if (!wellFormed) {
    Complain(std::string("the list file ends in an incomplete entry: ") + listPath);
    return 1;
  }
  return 0;
}

int RunModern(const std::vector<std::string>& books, Format format, const fenmark_options& options,
              unsigned jobs, Output& out) {
  int status = 0;
  const bool many = books.size() > 1;
  if (format == Format::kTsv) out.Put(TsvHeader());
  if (format == Format::kJson && many) out.Put("[");
  bool firstBook = true;
  Progress progress(books.size());
  BookPool pool(books, options, jobs);
  for (std::size_t k = 0; k < books.size(); ++k) {
    const std::string& book = books[k];
    const Collected collected = pool.Take(k);
    progress.Done(collected.summary.bytes);
    if (!collected.ok) {
      out.Flush();
      Complain(collected.error);
      status = 1;
      continue;
    }
    const std::string encoding = EncodingName(collected.summary.encoding);
    switch (format) {
      case Format::kJson: {
        std::string json = many ? std::string(firstBook ? "\n" : ",\n") +
                                      "{\"book\": " + JsonString(book) + ", \"encoding\": \"" +
                                      encoding + "\", \"headings\": ["
                                : std::string("[");
        for (std::size_t i = 0; i < collected.entries.size(); ++i) {
          json += (i == 0 ? "\n  " : ",\n  ") + JsonObject(collected.entries[i], encoding, nullptr);
        }
        json += collected.entries.empty() ? "]" : "\n]";
        out.Put(many ? json + "}" : json + "\n");
        break;
      }
      case Format::kJsonl:
        for (const Entry& entry : collected.entries) {
          out.Put(JsonObject(entry, encoding, &book) + "\n");
        }
        out.Flush();  // streamed book by book
        break;
      case Format::kTsv:
        for (const Entry& entry : collected.entries) out.Put(TsvLine(entry));
        break;
      default:
        if (many) out.Put("== " + Escaped(book) + " (" + encoding + ")\n");
        for (const Entry& entry : collected.entries) out.Put(TextLine(entry));
        break;
    }
    firstBook = false;
  }
  if (format == Format::kJson && many) out.Put("\n]\n");
  return status;
}

// A directory stands for the *.txt files in it, in name order.
bool AddBooks(const std::string& arg, bool recursive, std::vector<std::string>& books) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (arg == "-" || !fs::is_directory(arg, error)) {
    books.push_back(arg);
    return true;
  }
  std::vector<std::string> found;
  auto take = [&](const fs::directory_entry& entry) {
    std::error_code ignored;
    if (entry.is_regular_file(ignored) && entry.path().extension() == ".txt") {
      found.push_back(entry.path().string());
    }
  };
  if (recursive) {
    for (fs::recursive_directory_iterator it(arg, error), end; !error && it != end;
         it.increment(error))
      take(*it);
  } else {
    for (fs::directory_iterator it(arg, error), end; !error && it != end; it.increment(error))
      take(*it);
  }
  if (error) {
    Complain("cannot read the directory " + arg + ": " + error.message());
    return false;
  }
  std::sort(found.begin(), found.end());
  books.insert(books.end(), found.begin(), found.end());
  return true;
}

int Usage(const std::string& message) {
  std::fprintf(stderr, "fenmark: %s\n%s", message.c_str(), kUsage);
  return 2;
}

int Main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--epub") == 0) return RunEpubCommand(argc, argv);
  Format format = Format::kText;
  bool formatGiven = false;
  bool legacy = false;
  bool raw = false;
  fenmark_options options{};
  options.size = sizeof options;
  options.rules = FENMARK_RULES_EXTENDED;
  std::vector<std::string> args;
  bool optionsEnded = false;
  bool recursive = false;
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      args.push_back(arg);
    } else if (arg == "-r") {
      recursive = true;
    } else if (arg == "--jobs" || arg == "-j") {
      if (i + 1 >= argc) return Usage(arg + " needs a number");
      const std::string value = argv[++i];
      char* stop = nullptr;
      const unsigned long n = std::strtoul(value.c_str(), &stop, 10);
      if (value.empty() || *stop != '\0' || n == 0 || n > 1024) {
        return Usage("--jobs takes a number from 1 to 1024");
      }
      jobs = static_cast<unsigned>(n);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--json" || arg == "--jsonl" || arg == "--tsv") {
      if (formatGiven) return Usage("give at most one of --json, --jsonl and --tsv");
      formatGiven = true;
      format = arg == "--json" ? Format::kJson : arg == "--jsonl" ? Format::kJsonl : Format::kTsv;
    } else if (arg == "--legacy") {
      legacy = true;
    } else if (arg == "--raw") {
      raw = true;
    } else if (arg == "--rules") {
      if (i + 1 >= argc) return Usage("--rules needs a value");
      const std::string rules = argv[++i];
      if (rules != "legacy" && rules != "extended") return Usage("unknown rules " + rules);
      options.rules = rules == "legacy" ? FENMARK_RULES_LEGACY : FENMARK_RULES_EXTENDED;
    } else {
      return Usage("unknown option " + arg);
    }
  }
  if (args.empty()) return Usage("no book given");
  std::vector<std::string> books;
  bool listed = true;
  for (const std::string& arg : args) listed = AddBooks(arg, recursive, books) && listed;
  if (books.empty()) {
    if (listed) Complain("no *.txt book in the directories given");
    return 1;
  }

  Output out;
  int status;
  if (legacy || raw) {
    if (legacy && raw) return Usage("give at most one of --legacy and --raw");
    if (format == Format::kJsonl || format == Format::kTsv) {
      return Usage("--legacy and --raw print only text or --json");
    }
    if (raw && formatGiven) return Usage("--raw prints the list file's bytes only");
    if (books.size() != 1 || books[0] == "-") {
      return Usage("the legacy list is made of one book file at a time");
    }
    status = RunLegacy(books[0],
                       raw                       ? Format::kRaw
                       : format == Format::kJson ? Format::kLegacyJson
                                                 : Format::kLegacy,
                       out);
  } else {
    status = RunModern(books, format, options, jobs, out);
    if (!listed) status = 1;
  }
  if (!out.Flush()) {
    Complain(std::string("cannot write the output: ") + std::strerror(out.error()));
    return 1;
  }
  return status;
}

}  // namespace
}  // namespace fenmark::tool

int main(int argc, char** argv) {
  try {
    return fenmark::tool::Main(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("fenmark: out of memory\n", stderr);
    return 1;
  }
}

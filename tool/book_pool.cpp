#include "tool/book_pool.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>

#include "tool/book_input.h"
#include "tool/ordered_output.h"

namespace fenmark::tool {
namespace {

// Output is handed on in pieces of about this size, so that a book's memory does not grow with
// its headings.
constexpr std::size_t kPieceBytes = 1 << 14;

// One book's scan, printing as it goes.
class BookRun {
 public:
  BookRun(OrderedOutput& out, std::size_t index, const std::string& book, Format format, bool many)
      : out_(out), index_(index), printer_(format, many, book) {}

  // "" when the whole book was scanned, else why not.
  std::string Scan(const BookInput& input, const fenmark_options& options,
                   fenmark_summary& summary) {
    summary_ = &summary;
    const int result = input.Scan(options, OnHeading, this, &summary);
    // A book that fails before its first heading prints nothing but its error.
    const bool scanned = result == FENMARK_OK || result == FENMARK_STOPPED;
    if (!begun_ && scanned) Begin();
    if (begun_) Put(printer_.End());
    Hand();
    if (outOfMemory_) return fenmark_error_message(FENMARK_E_MEMORY);
    // A failed output stopped the scan; the run says so once at its end.
    if (result == FENMARK_OK || (result == FENMARK_STOPPED && out_.failed())) return "";
    return input.Reason(result);
  }

 private:
  static int OnHeading(const fenmark_heading* heading, void* user) {
    auto* run = static_cast<BookRun*>(user);
    try {
      // The library fills in the encoding before the first heading.
      if (!run->begun_) run->Begin();
      run->Put(run->printer_.Heading(*heading));
    } catch (const std::bad_alloc&) {
      run->outOfMemory_ = true;
      return 1;
    }
    return run->out_.failed() ? 1 : 0;
  }
  void Begin() {
    begun_ = true;
    Put(printer_.Begin(summary_->encoding));
  }
  void Put(const std::string& text) {
    piece_ += text;
    if (piece_.size() >= kPieceBytes) Hand();
  }
  void Hand() {
    out_.Write(index_, piece_);
    piece_.clear();
  }

  OrderedOutput& out_;
  std::size_t index_;
  BookPrinter printer_;
  const fenmark_summary* summary_ = nullptr;
  std::string piece_;
  bool begun_ = false;
  bool outOfMemory_ = false;
};

void ScanOne(OrderedOutput& out, std::size_t index, const std::string& book,
             const RunSettings& settings, bool many) {
  fenmark_summary summary{};
  std::string error;
  try {
    BookInput input;
    error = input.Open(book);
    if (error.empty()) {
      BookRun run(out, index, book, settings.format, many);
      error = run.Scan(input, settings.options, summary);
    }
  } catch (const std::bad_alloc&) {
    error = fenmark_error_message(FENMARK_E_MEMORY);
  }
  out.Finish(index, error.empty() ? error : "cannot scan " + book + ": " + error, summary.bytes);
}

}  // namespace

bool ScanBooks(const std::vector<std::string>& books, const RunSettings& settings,
               StandardOutput& out) {
  const bool many = books.size() > 1;
  const std::size_t jobs =
      std::max<std::size_t>(1, std::min<std::size_t>(settings.jobs, books.size()));
  out.Put(BookPrinter::RunStart(settings.format, many));
  bool allScanned = false;
  {
    // Four books a job: workers that finish early go on with later books while a long one is
    // scanned first (with two a job, eight jobs over the development books lost a fifth of
    // their speed to waiting).
    OrderedOutput ordered(out, books.size(), 4 * jobs,
                          BookPrinter::FirstBook(settings.format, many),
                          BookPrinter::BetweenBooks(settings.format, many));
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (std::size_t k = 0; k < jobs; ++k) {
      workers.emplace_back([&] {
        for (std::size_t index; (index = next++) < books.size();) {
          ordered.WaitTurn(index);
          ScanOne(ordered, index, books[index], settings, many);
        }
      });
    }
    for (std::thread& worker : workers) worker.join();
    allScanned = ordered.allScanned();
  }
  out.Put(BookPrinter::RunEnd(settings.format, many));
  return allScanned;
}

}  // namespace fenmark::tool

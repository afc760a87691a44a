/*
 * Redraws one status line on standard error after each book, with the average speed since
 * construction.
 */
#include "tool/progress.h"

#include <unistd.h>

#include <cstdio>

namespace fenmark::tool {

Progress::Progress(std::size_t total) : total_(total), shown_(::isatty(STDERR_FILENO) == 1) {}

void Progress::Done(std::uint64_t bytes) {
  if (!shown_) return;
  ++done_;
  bytes_ += bytes;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // The carriage return goes back over the previous text; the line ends only after the last book.
  std::fprintf(stderr, "\r%zu of %zu books, %.1f MB/s ", done_, total_,
               seconds > 0 ? static_cast<double>(bytes_) / 1e6 / seconds : 0.0);
  if (done_ == total_) std::fputc('\n', stderr);
}

}  // namespace fenmark::tool

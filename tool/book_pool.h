// Scans books on a pool of threads and prints each as its headings are found, in the order given.
#pragma once

#include <string>
#include <vector>

#include "fenmark.h"
#include "tool/book_printer.h"
#include "tool/standard_output.h"

namespace fenmark::tool {

struct RunSettings {
  Format format = Format::kText;
  fenmark_options options{};
  unsigned jobs = 1;
};

// False when a book could not be scanned (its reason told on standard error).
bool ScanBooks(const std::vector<std::string>& books, const RunSettings& settings,
               StandardOutput& out);

}  // namespace fenmark::tool

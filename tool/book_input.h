// A book to scan: a file by its name, or standard input ("-"), checked before the library opens
// anything.
#pragma once

#include <string>

#include "fenmark.h"
#include "tool/standard_input.h"

namespace fenmark::tool {

class BookInput {
 public:
  // "" when the book can be scanned, else why it is no book.
  std::string Open(const std::string& name);
  // As fenmark_scan_file; may be called again.
  int Scan(const fenmark_options& options, fenmark_heading_fn onHeading, void* user,
           fenmark_summary* summary) const;
  // Why a scan gave result, in words a user can act on.
  std::string Reason(int result) const;

 private:
  std::string name_;
  StandardInput standardInput_;
};

}  // namespace fenmark::tool

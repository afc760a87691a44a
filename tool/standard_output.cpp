/*
 * Collects text and writes it in blocks of at least 64 KiB, or less at a Flush.
 */
#include "tool/standard_output.h"

#include <cerrno>
#include <cstdio>

namespace fenmark::tool {

void StandardOutput::Put(const std::string& text) {
  buffer_ += text;
  if (buffer_.size() >= (1u << 16)) Flush();
}

bool StandardOutput::Flush() {
  if (!failed_ && !buffer_.empty() &&
      (std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size() ||
       std::fflush(stdout) != 0)) {
    error_ = errno;
    failed_ = true;
  }
  // Emptied even after a failure, so discarded output does not pile up.
  buffer_.clear();
  return !failed_;
}

}  // namespace fenmark::tool

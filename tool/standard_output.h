// Standard output through one buffer; a failed write (a full disk, a closed pipe) is kept, told
// once at the end, and lets the scans stop early.
#pragma once

#include <atomic>
#include <string>

namespace fenmark::tool {

class StandardOutput {
 public:
  void Put(const std::string& text);
  // False once any write has failed.
  bool Flush();
  bool failed() const { return failed_; }
  int error() const { return error_; }

 private:
  std::string buffer_;
  std::atomic<bool> failed_{false};
  int error_ = 0;
};

}  // namespace fenmark::tool

#include "tool/book_input.h"

#include "tool/book_errors.h"

namespace fenmark::tool {

std::string BookInput::Open(const std::string& name) {
  name_ = name;
  // A FIFO or a device given by name is no book, and opening one can block or have effects.
  return name == "-" ? standardInput_.Open() : BookProblem(name);
}

int BookInput::Scan(const fenmark_options& options, fenmark_heading_fn onHeading, void* user,
                    fenmark_summary* summary) const {
  if (name_ == "-" && standardInput_.inMemory()) {
    const std::string& bytes = standardInput_.bytes();
    return fenmark_scan_memory(bytes.data(), bytes.size(), &options, onHeading, user, summary);
  }
  const std::string& path = name_ == "-" ? standardInput_.path() : name_;
  return fenmark_scan_file(path.c_str(), &options, onHeading, user, summary);
}

std::string BookInput::Reason(int result) const {
  if (result == FENMARK_E_OPEN && name_ != "-") {
    const std::string problem = BookProblem(name_);
    if (!problem.empty()) return problem;
  }
  if (result == FENMARK_E_ENCODING) {
    return std::string(fenmark_error_message(result)) + " (UTF-8, UTF-16, GBK, Big5)";
  }
  return fenmark_error_message(result);
}

}  // namespace fenmark::tool

// Standard input as a book. A regular file is scanned where it lies. A pipe or socket is read to
// its end first: a short one is kept in memory, a longer one goes on to a private temporary file,
// since the library needs a book's size before its scan and reads it twice where its rules need it.
// Memory stays bounded as for a file. A terminal or any other device is refused, as by name.
#pragma once

#include <string>

namespace fenmark::tool {

class StandardInput {
 public:
  StandardInput() = default;
  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;
  ~StandardInput();

  // "" when standard input is ready to scan, else why it is no book.
  std::string Open();

  bool inMemory() const { return path_.empty(); }
  const std::string& bytes() const { return bytes_; }  // when inMemory
  const std::string& path() const { return path_; }    // otherwise, for fenmark_scan_file

 private:
  std::string Spill();

  std::string bytes_;
  std::string path_;
  int spill_ = -1;
  std::string spillName_;  // removed at the end when no other name reaches the open file
};

}  // namespace fenmark::tool

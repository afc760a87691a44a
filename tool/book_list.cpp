#include "tool/book_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "tool/messages.h"

namespace fenmark::tool {
namespace {

namespace fs = std::filesystem;

bool IsTxt(const fs::path& path) {
  const std::string extension = path.extension().string();
  return extension.size() == 4 &&
         std::equal(extension.begin(), extension.end(), ".txt", [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// Walked by hand rather than with recursive_directory_iterator, which gives up on the first
// subdirectory it cannot open. Links to directories are not followed, as that iterator does not.
bool AddDirectory(const fs::path& directory, bool recursive, std::vector<std::string>& found) {
  std::error_code error;
  fs::directory_iterator it(directory, error);
  std::vector<fs::path> inner;
  for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (it->is_regular_file(ignored) && IsTxt(it->path())) {
      found.push_back(it->path().string());
    } else if (recursive && it->is_directory(ignored) && !it->is_symlink(ignored)) {
      inner.push_back(it->path());
    }
  }
  bool ok = true;
  if (error) {
    Complain("cannot read the directory " + directory.string() + ": " + error.message());
    ok = false;
  }
  for (const fs::path& sub : inner) ok = AddDirectory(sub, recursive, found) && ok;
  return ok;
}

}  // namespace

bool AddBooks(const std::string& arg, bool recursive, std::vector<std::string>& books) {
  std::error_code error;
  if (arg == "-" || !fs::is_directory(arg, error)) {
    books.push_back(arg);
    return true;
  }
  std::vector<std::string> found;
  const bool ok = AddDirectory(arg, recursive, found);
  if (ok && found.empty()) {
    Complain("no *.txt book in the directory " + arg);
    return false;
  }
  std::sort(found.begin(), found.end());
  books.insert(books.end(), found.begin(), found.end());
  return ok;
}

}  // namespace fenmark::tool

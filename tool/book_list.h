// The books named on the command line: a directory stands for the *.txt files in it (any case of
// the extension), in name order; with recursive, those of its subdirectories too.
#pragma once

#include <string>
#include <vector>

namespace fenmark::tool {

// Appends the books that arg stands for. False, with the reason on standard error, when a
// directory or a subdirectory cannot be read or a directory holds no book; every book that can
// be listed still is.
bool AddBooks(const std::string& arg, bool recursive, std::vector<std::string>& books);

}  // namespace fenmark::tool

// fenmark --epub OUT.epub [--rules R] BOOK: the book as an EPUB whose table of contents is its
// headings.
#pragma once

namespace fenmark::tool {

// argv as main has it, with "--epub" at argv[1]; returns the exit status.
int RunEpubCommand(int argc, char** argv);

}  // namespace fenmark::tool

// Books for the benchmarks: the corpus novels, repeated to a given size in one encoding.
#pragma once

#include <cstddef>
#include <string>

namespace fenmark::bench {

enum class BookEncoding { Utf8, Gbk, Utf16Le };

const char* EncodingName(BookEncoding encoding);

// Every novel of the corpus directory as UTF-16, one after another. The directory's *utf8*.txt
// files are read as UTF-8 (a byte-order mark dropped), its *gbk*.txt files as code page 936.
// Empty when the directory holds none.
std::u16string LoadCorpus(const std::string& directory);

// The text repeated, then cut at a line end, to at most targetBytes in the encoding (UTF-16LE
// with its byte-order mark, so that detection is certain; the others without).
std::string BuildBook(const std::u16string& text, BookEncoding encoding, std::size_t targetBytes);

bool WriteBinaryFile(const std::string& path, const std::string& bytes);

}  // namespace fenmark::bench

// How the tool prints headings: text, TSV, JSON and JSON lines. Every piece is valid UTF-8.
#pragma once

#include <string>

#include "fenmark.h"

namespace fenmark::tool {

const char* EncodingName(fenmark_encoding encoding);

// Control characters, quotes and backslashes as JSON writes them.
std::string JsonString(const std::string& text);
// The same escapes (quotes only for JSON), for text and TSV too, so that no control character
// reaches a terminal raw. Bytes that are not UTF-8 (a file name can hold any) become U+FFFD.
std::string Escaped(const std::string& text, bool json = false);

std::string TextLine(const fenmark_heading& heading);
std::string TsvHeader();
std::string TsvLine(const fenmark_heading& heading);
std::string JsonObject(const fenmark_heading& heading, const char* encoding,
                       const std::string* book);

}  // namespace fenmark::tool

// The legacy export's list of one book: as text (offset, TAB, title), as JSON, or its raw bytes.
#pragma once

#include <string>

#include "tool/standard_output.h"

namespace fenmark::tool {

enum class ListFormat { kText, kJson, kRaw };

// 0 done, 1 no list (the reason told on standard error).
int PrintLegacyList(const std::string& book, ListFormat format, StandardOutput& out);

}  // namespace fenmark::tool

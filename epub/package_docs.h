// The EPUB's small documents, built whole: they grow with the number of chapters, not with the
// book. Chapters go in the reading order; the navigation nests each entry under the nearest
// earlier one of a higher level (a chapter under its part, a part under its volume), while front
// matter and numbered parts stand at the top.
#pragma once

#include <string>
#include <vector>

#include "epub/book_plan.h"

namespace fenmark::epub {

std::string ContainerXml();
std::string StyleCss();
std::string PackageOpf(const BookFacts& facts, const std::vector<Chapter>& chapters);
// The EPUB 3 navigation document and the EPUB 2 NCX, with one entry per chapter.
std::string NavXhtml(const BookFacts& facts, const std::vector<Chapter>& chapters);
std::string TocNcx(const BookFacts& facts, const std::vector<Chapter>& chapters);

// Each chapter's depth in the navigation, from 0.
std::vector<int> NavigationDepths(const std::vector<Chapter>& chapters);

}  // namespace fenmark::epub

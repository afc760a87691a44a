// A book's EPUB: EPUB 3 with an EPUB 2 NCX, one XHTML document per chapter (the text before the
// first heading in its own), volumes and parts nested in the navigation, a book without headings
// in numbered parts. The book is read a block at a time; a chapter of more than 4 MiB of XHTML is
// read twice (once to measure it, once into the archive), so memory grows with the number of
// headings, not with the book.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "core/read/byte_source.h"
#include "epub/book_plan.h"
#include "epub/byte_sink.h"
#include "fenmark.h"

namespace fenmark::epub {

// FENMARK_OK; FENMARK_E_READ when the book cannot be read or changed; FENMARK_E_WRITE when out
// refused bytes or the archive would pass its limits. name: the book's file name for the title.
int WriteEpub(ByteSource& book, const std::vector<ScannedHeading>& headings,
              const std::string& name, std::time_t now, ByteSink& out);

}  // namespace fenmark::epub

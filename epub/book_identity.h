// A stable identifier for a book: the same bytes always give the same EPUB identifier, other
// bytes another one.
#pragma once

#include <string>

#include "core/read/byte_source.h"

namespace fenmark::epub {

// "urn:uuid:…" from two 64-bit hashes of every byte; false on a failed read.
bool BookIdentifier(ByteSource& book, std::string* identifier);

}  // namespace fenmark::epub

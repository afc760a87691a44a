// What the package document says of a book, guessed from its first lines and its name: the title
// from a 《…》 first line or the file name, the author from a 作者： line near the start, the
// language as traditional or simplified Chinese, a stable identifier from the book's bytes.
#pragma once

#include <cstdint>
#include <string>

#include "core/decode/block_codec.h"
#include "core/read/byte_source.h"
#include "epub/book_plan.h"
#include "fenmark.h"

namespace fenmark::epub {

// name: the book's file name or path (UTF-8), for the title when the book states none; may be
// empty. False on a failed read.
bool GuessFacts(ByteSource& book, const BlockCodec& codec, std::uint64_t textStart,
                fenmark_encoding encoding, const std::string& name, BookFacts* facts);

}  // namespace fenmark::epub

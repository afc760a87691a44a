// One chapter's XHTML document, streamed from the book's bytes: the heading as <h1> to <h4> by
// its level, then each line a paragraph (blank lines dropped, leading white space kept as
// text-indent).
#pragma once

#include <cstdint>
#include <string>

#include "core/decode/block_codec.h"
#include "core/read/byte_source.h"
#include "epub/book_plan.h"
#include "epub/byte_sink.h"

namespace fenmark::epub {

enum class WriteResult { kDone, kReadFailed, kWriteFailed };

// *paragraphs, when given, counts the paragraphs written (the heading is none).
WriteResult WriteChapter(ByteSource& book, const BlockCodec& codec, const Chapter& chapter,
                         const std::string& language, ByteSink& out,
                         std::uint64_t* paragraphs = nullptr);

}  // namespace fenmark::epub

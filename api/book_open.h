// What the modern API knows of a book before its scan: the encoding and where the text starts.
#pragma once

#include "core/book_scan.h"
#include "core/read/byte_source.h"
#include "fenmark.h"

namespace fenmark::api {

struct BookFormat {
  bool text = true;  // false: in none of the encodings read here (encoding and layout unset)
  fenmark_encoding encoding = FENMARK_UTF8;
  BookLayout layout;
};

BookFormat DetectBookFormat(ByteSource& book);

// How the text of a book in an encoding is decoded.
BlockCodec CodecOf(fenmark_encoding encoding);

}  // namespace fenmark::api

// The extended rules' pass over every line of a book, on its raw bytes: lines are found by the
// bytes of their line ends, and a line is decoded, with the lines around it, only when the
// rules' gate (extended::MayStartHeading) lets its first character and its length through. The
// lines, their texts, numbers and byte positions are the ones the decoding scan gives them.
#pragma once

#include "core/book_scan.h"
#include "core/bytes/raw_encoding.h"
#include "core/parse/extended/rules.h"
#include "core/read/byte_source.h"
#include "core/scan/extended_headings.h"

namespace fenmark {

// Whether the book's last bytes end a character: the raw pass needs it, a book cut inside its
// last character is left to the decoding scan. False also when they cannot be read.
bool EndsOnCharacter(ByteSource& book, const BookLayout& layout, const RawEncoding& encoding);

// The first pass over every line of the book (a PrefixSource for the sample), before rules
// decides. The book ends on a character.
ScanStatus ObserveLinesInBytes(ByteSource& book, const BookLayout& layout,
                               const RawEncoding& encoding, extended::Rules& rules);

// rules has decided its scheme and does not need every line. The book ends on a character.
ScanStatus JudgeLinesInBytes(ByteSource& book, const BookLayout& layout,
                             const RawEncoding& encoding, extended::Rules& rules,
                             ExtendedHeadings& headings, HeadingSink& pacing);

}  // namespace fenmark

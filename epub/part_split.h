// A book without headings is cut into numbered parts, so that a reader is never handed one
// endless page: each part ends at the first paragraph end after kPartMinBytes; a paragraph that
// runs past kPartMaxBytes is cut after its last sentence end past kPartMinBytes, else where it
// stands. The EPUB writer and the reader page cut the same way.
#pragma once

#include <cstdint>
#include <vector>

#include "core/decode/block_codec.h"
#include "core/read/byte_source.h"

namespace fenmark::epub {

inline constexpr std::uint64_t kPartMinBytes = 10 * 1024;
inline constexpr std::uint64_t kPartMaxBytes = 20 * 1024;

// The first byte of each part of [start, end), starting with start; false on a failed read.
bool SplitIntoParts(ByteSource& book, const BlockCodec& codec, std::uint64_t start,
                    std::uint64_t end, std::vector<std::uint64_t>* starts);

}  // namespace fenmark::epub

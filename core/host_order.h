// The host's byte order, for the tables and buffers that read two bytes as one word.
#pragma once

namespace fenmark {

inline constexpr bool kLittleEndianHost =
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    false;
#else
    true;
#endif

}  // namespace fenmark

// The CRC-32 of zip archives (the reflected polynomial 0xEDB88320).
#pragma once

#include <cstddef>
#include <cstdint>

namespace fenmark::epub {

// The CRC of data continued from crc, the CRC of what came before it (0 for nothing).
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t size);

}  // namespace fenmark::epub

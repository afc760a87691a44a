// A zip archive of stored (uncompressed) entries, written front to back with no seek: each
// entry's size and CRC-32 are known before its bytes, so its local header is complete and no
// data descriptor follows (readers that stream the archive need none).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "epub/byte_sink.h"

namespace fenmark::epub {

// The archive's limits without the zip64 extensions, which some e-readers do not read.
inline constexpr std::uint64_t kMaxArchiveBytes = 0xFFFFFFFFu;
inline constexpr std::size_t kMaxEntries = 0xFFFF;

class ZipWriter {
 public:
  // dosTime and dosDate stamp every entry (MS-DOS format, local time by convention).
  ZipWriter(ByteSink& out, std::uint16_t dosTime, std::uint16_t dosDate)
      : out_(out), time_(dosTime), date_(dosDate) {}

  // Starts an entry of size bytes whose CRC-32 is crc; its bytes follow through Write. False when
  // the archive would pass its limits or the sink failed.
  bool Begin(std::string_view name, std::uint32_t crc, std::uint64_t size);
  bool Write(const void* data, std::size_t size);
  // A whole entry at once.
  bool Add(std::string_view name, std::string_view bytes);
  // The central directory and its end record; the archive is complete after it.
  bool Finish();

 private:
  struct Entry {
    std::string name;
    std::uint32_t crc;
    std::uint32_t size;
    std::uint32_t offset;
  };
  bool Emit(const std::string& bytes);

  ByteSink& out_;
  std::uint16_t time_;
  std::uint16_t date_;
  std::vector<Entry> entries_;
  std::uint64_t written_ = 0;
  std::uint64_t entryLeft_ = 0;  // bytes the current entry still expects
};

}  // namespace fenmark::epub

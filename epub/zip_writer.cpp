/*
 * Writes a zip archive of uncompressed entries front to back, never seeking in the output. Begin
 * takes an entry's CRC and size in advance, Write passes its bytes through, and Finish appends the
 * directory built from the entries remembered. written_ counts the bytes so far and supplies the
 * offsets, while entryLeft_ holds callers to the size they announced.
 */
#include "epub/zip_writer.h"

namespace fenmark::epub {
namespace {

void Put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Low half first, as zip is little-endian: 0x04034B50 comes out as 50 4B 03 04.
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Version 1.0 is enough to extract a stored entry.
constexpr std::uint32_t kVersionNeeded = 10;

}  // namespace

bool ZipWriter::Emit(const std::string& bytes) {
  if (written_ + bytes.size() > kMaxArchiveBytes) return false;
  written_ += bytes.size();
  return out_.Write(bytes.data(), bytes.size());
}

bool ZipWriter::Begin(std::string_view name, std::uint32_t crc, std::uint64_t size) {
  // An entry still owed bytes blocks the next one, since its header has already promised them.
  if (entryLeft_ != 0 || entries_.size() >= kMaxEntries || name.size() > 0xFFFF) return false;
  // The fixed part of a local header takes 30 bytes; with the 8 of "mimetype" the content starts
  // at 38.
  const std::uint64_t header = 30 + name.size();
  if (written_ + header + size > kMaxArchiveBytes) return false;
  Entry entry{std::string(name), crc, static_cast<std::uint32_t>(size),
              static_cast<std::uint32_t>(written_)};
  std::string h;
  Put32(h, 0x04034B50);
  Put16(h, kVersionNeeded);
  Put16(h, 0);  // flags: no data descriptor; the names are ASCII
  Put16(h, 0);  // stored
  Put16(h, time_);
  Put16(h, date_);
  Put32(h, crc);
  Put32(h, entry.size);
  Put32(h, entry.size);
  Put16(h, static_cast<std::uint32_t>(name.size()));
  Put16(h, 0);  // no extra field: the mimetype's bytes must stand at offset 38
  h.append(name);
  entries_.push_back(std::move(entry));
  entryLeft_ = size;
  return Emit(h);
}

bool ZipWriter::Write(const void* data, std::size_t size) {
  if (size > entryLeft_) return false;
  entryLeft_ -= size;
  written_ += size;
  // An empty write succeeds without reaching the sink.
  return size == 0 || out_.Write(data, size);
}

bool ZipWriter::Add(std::string_view name, std::string_view bytes) {
  return Begin(name, Crc32(0, bytes.data(), bytes.size()), bytes.size()) &&
         Write(bytes.data(), bytes.size());
}

bool ZipWriter::Finish() {
  if (entryLeft_ != 0) return false;
  const std::uint64_t directoryStart = written_;
  std::string d;
  for (const Entry& e : entries_) {
    Put32(d, 0x02014B50);
    Put16(d, 20);  // made by: MS-DOS attributes, zip 2.0
    Put16(d, kVersionNeeded);
    Put16(d, 0);
    Put16(d, 0);
    Put16(d, time_);
    Put16(d, date_);
    Put32(d, e.crc);
    Put32(d, e.size);
    Put32(d, e.size);
    Put16(d, static_cast<std::uint32_t>(e.name.size()));
    Put16(d, 0);  // extra
    Put16(d, 0);  // comment
    Put16(d, 0);  // disk
    Put16(d, 0);  // internal attributes
    Put32(d, 0);  // external attributes
    // Where the entry's local header starts, noted by Begin before writing it.
    Put32(d, e.offset);
    d.append(e.name);
  }
  // The end record takes 22 bytes.
  if (directoryStart + d.size() + 22 > kMaxArchiveBytes) return false;
  const auto count = static_cast<std::uint32_t>(entries_.size());
  // Taken before the end record joins the same string, which would inflate it.
  const auto directoryBytes = static_cast<std::uint32_t>(d.size());
  Put32(d, 0x06054B50);
  Put16(d, 0);
  Put16(d, 0);
  Put16(d, count);
  Put16(d, count);
  Put32(d, directoryBytes);
  Put32(d, static_cast<std::uint32_t>(directoryStart));
  Put16(d, 0);
  return Emit(d);
}

}  // namespace fenmark::epub

// The legacy list's lines: title without spaces, two spaces, the biased offset, CR CR LF, in code
// page 936.
#pragma once

#include <cstdint>
#include <string>

#include "core/book_scan.h"
#include "core/detect/encoding_detect.h"
#include "platform/platform.h"

namespace fenmark {

// The offset the list writes: the heading's first byte less its encoding's bias (1 for ANSI,
// 3 for UTF-8 but 1 when the heading's block reaches within three bytes of the book's size).
// Books are under 4 GiB, so it lies between -3 (a heading at the very start) and 2^32.
std::int64_t ListOffset(const Heading& heading, TextEncoding encoding, std::uint64_t fileSize);

// Appends the line's bytes, its LF not yet expanded to CR LF.
void AppendListLine(const Heading& heading, std::int64_t offset, std::string& out);

// Writes each heading's line to the list file and paces the scan by one pause a block.
class ListWriter final : public HeadingSink {
 public:
  ListWriter(platform::ListStream& list, TextEncoding encoding, std::uint64_t fileSize)
      : list_(list), encoding_(encoding), fileSize_(fileSize) {}
  void BeforeBlock(std::uint64_t index) override;
  bool OnHeading(const Heading& heading) override;

 private:
  platform::ListStream& list_;
  TextEncoding encoding_;
  std::uint64_t fileSize_;
  std::string line_;
};

}  // namespace fenmark

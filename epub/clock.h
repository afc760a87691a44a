// The time an EPUB is written, in the two forms it is stated: the package's dcterms:modified and
// the archive's MS-DOS stamps.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace fenmark::epub {

struct Stamp {
  std::string iso;  // CCYY-MM-DDThh:mm:ssZ
  std::uint16_t dosTime = 0;
  std::uint16_t dosDate = 0;
};

// From seconds since 1970 (UTC); without the C library's gmtime, which is not reentrant.
Stamp StampAt(std::time_t seconds);

}  // namespace fenmark::epub

#include "api/book_open.h"

#include <algorithm>
#include <vector>

#include "core/detect/book_detect.h"

namespace fenmark::api {

BookFormat DetectBookFormat(ByteSource& book) {
  const auto sampled =
      static_cast<std::size_t>(std::min<std::uint64_t>(book.Size(), kBookSampleBytes));
  std::vector<unsigned char> sample(sampled);
  BookDetection detection{BookEncoding::kGbk, 0};
  if (book.ReadAt(0, sample.data(), sampled)) {
    detection = DetectBookEncoding(sample.data(), sampled, sampled == book.Size());
  }
  BookFormat format;
  format.layout.textStart = detection.bomBytes;
  switch (detection.encoding) {
    case BookEncoding::kUtf8:
      format.encoding = FENMARK_UTF8;
      format.layout.codec = {BlockCodec::Kind::kMultiByte, kCodePageUtf8};
      break;
    case BookEncoding::kUtf16BigEndian:
      format.encoding = FENMARK_UTF16BE;
      format.layout.codec = {BlockCodec::Kind::kUtf16BigEndian, 0};
      break;
    case BookEncoding::kUtf16LittleEndian:
      format.encoding = FENMARK_UTF16LE;
      format.layout.codec = {BlockCodec::Kind::kUtf16LittleEndian, 0};
      break;
    case BookEncoding::kGbk:
      // Our own tables, whatever the system's code page: a GBK book scans alike everywhere.
      format.encoding = FENMARK_GBK;
      format.layout.codec = {BlockCodec::Kind::kMultiByte, kCodePageGbk};
      break;
    case BookEncoding::kBig5:
      format.encoding = FENMARK_BIG5;
      format.layout.codec = {BlockCodec::Kind::kMultiByte, kCodePageBig5};
      break;
    case BookEncoding::kNone:
      format.text = false;
      break;
  }
  return format;
}

}  // namespace fenmark::api

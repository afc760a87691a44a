#include "api/book_open.h"

#include <algorithm>
#include <vector>

#include "core/detect/book_detect.h"

namespace fenmark::api {

BlockCodec CodecOf(fenmark_encoding encoding) {
  switch (encoding) {
    case FENMARK_UTF16BE:
      return {BlockCodec::Kind::kUtf16BigEndian, 0};
    case FENMARK_UTF16LE:
      return {BlockCodec::Kind::kUtf16LittleEndian, 0};
    // Our own tables, whatever the system's code page: a GBK or Big5 book reads alike everywhere.
    case FENMARK_GBK:
      return {BlockCodec::Kind::kMultiByte, kCodePageGbk};
    case FENMARK_BIG5:
      return {BlockCodec::Kind::kMultiByte, kCodePageBig5};
    case FENMARK_UTF8:
      break;
  }
  return {BlockCodec::Kind::kMultiByte, kCodePageUtf8};
}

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
      break;
    case BookEncoding::kUtf16BigEndian:
      format.encoding = FENMARK_UTF16BE;
      break;
    case BookEncoding::kUtf16LittleEndian:
      format.encoding = FENMARK_UTF16LE;
      break;
    case BookEncoding::kGbk:
      format.encoding = FENMARK_GBK;
      break;
    case BookEncoding::kBig5:
      format.encoding = FENMARK_BIG5;
      break;
    case BookEncoding::kNone:
      format.text = false;
      break;
  }
  format.layout.codec = CodecOf(format.encoding);
  return format;
}

}  // namespace fenmark::api

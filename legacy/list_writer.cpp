#include "legacy/list_writer.h"

#include <algorithm>

#include "core/codecs/codepages.h"

namespace fenmark {
namespace {

// Every pass of the legacy export starts with a pause, which hosts rely on to stay responsive.
constexpr std::uint32_t kPassPauseMicroseconds = 1000;

}  // namespace

std::int64_t ListOffset(const Heading& heading, TextEncoding encoding, std::uint64_t fileSize) {
  const auto first = static_cast<std::int64_t>(heading.offset);
  std::int64_t offset = first;
  switch (encoding) {
    case TextEncoding::Ansi:
      offset = first - 1;
      break;
    case TextEncoding::Utf8: {
      const std::uint64_t suffix = heading.blockEnd - heading.offset;
      offset = suffix + 3 < fileSize ? first - 3 : first - 1;
      break;
    }
    default:
      break;
  }
  return offset;
}

void AppendListLine(const Heading& heading, std::int64_t offset, std::string& out) {
  std::u16string title(heading.title);
  title.erase(std::remove(title.begin(), title.end(), u' '), title.end());
  // A zero byte in the book stays a text character in the list.
  std::replace(title.begin(), title.end(), u'\0', u'?');
  codepages::AppendGbk(title.data(), title.size(), out);
  out += "  ";
  out += std::to_string(offset);
  out += "\r\n";
}

void ListWriter::BeforeBlock(std::uint64_t) { platform::Pause(kPassPauseMicroseconds); }

bool ListWriter::OnHeading(const Heading& heading) {
  line_.clear();
  AppendListLine(heading, ListOffset(heading, encoding_, fileSize_), line_);
  list_.Write(line_);
  return true;
}

}  // namespace fenmark

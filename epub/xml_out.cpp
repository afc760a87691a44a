#include "epub/xml_out.h"

#include "core/codecs/codepages.h"
#include "core/decode/block_codec.h"
#include "core/text/unicode.h"

namespace fenmark::epub {
namespace {

constexpr std::size_t kFlushBytes = 64 * 1024;

// XML 1.0 has no place for C0 controls but TAB, LF and CR, nor for U+FFFE and U+FFFF; C1
// controls are allowed but mean nothing in a book.
bool Droppable(char16_t u) {
  return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || (u >= 0x7F && u <= 0x9F) ||
         u == 0xFFFE || u == 0xFFFF;
}

class StringSink final : public ByteSink {
 public:
  bool Write(const void* data, std::size_t size) override {
    bytes.append(static_cast<const char*>(data), size);
    return true;
  }
  std::string bytes;
};

}  // namespace

void XmlOut::FlushText(bool keepHighHalf) {
  // A surrogate pair may arrive in two calls: its high half waits for its low one.
  const bool hold =
      keepHighHalf && !pending_.empty() && pending_.back() >= 0xD800 && pending_.back() <= 0xDBFF;
  const char16_t held = hold ? pending_.back() : u'\0';
  if (hold) pending_.pop_back();
  AppendUtf8(pending_, bytes_);
  pending_.clear();
  if (hold) pending_ += held;
}

void XmlOut::Raw(std::string_view markup) {
  FlushText();
  bytes_.append(markup);
  if (bytes_.size() >= kFlushBytes) WriteBytes();
}

void XmlOut::Text(std::u16string_view text) {
  for (const char16_t u : text) {
    switch (u) {
      case u'&':
        pending_ += u"&amp;";
        break;
      case u'<':
        pending_ += u"&lt;";
        break;
      case u'>':
        pending_ += u"&gt;";
        break;
      case u'"':
        pending_ += u"&quot;";
        break;
      default:
        if (!Droppable(u)) pending_ += u;
    }
  }
  if (pending_.size() >= kFlushBytes / 3) {
    FlushText(true);
    if (bytes_.size() >= kFlushBytes) WriteBytes();
  }
}

bool XmlOut::Flush() {
  FlushText();
  return WriteBytes();
}

bool XmlOut::WriteBytes() {
  if (ok_ && !bytes_.empty()) ok_ = sink_.Write(bytes_.data(), bytes_.size());
  bytes_.clear();
  return ok_;
}

std::string Escaped(std::string_view utf8) {
  // The same rules as for a chapter's text, through UTF-16.
  std::u16string text(utf8.size(), u'\0');
  const int units = utf8.empty() ? 0
                                 : codepages::DecodeMultiByte(
                                       kCodePageUtf8, utf8.data(), static_cast<int>(utf8.size()),
                                       text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(units));
  StringSink sink;
  XmlOut out(sink);
  out.Text(text);
  out.Flush();
  return sink.bytes;
}

}  // namespace fenmark::epub

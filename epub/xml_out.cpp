#include "epub/xml_out.h"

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
  std::string out;
  for (const char c : utf8) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') {
      out += c;
    }
  }
  return out;
}

}  // namespace fenmark::epub

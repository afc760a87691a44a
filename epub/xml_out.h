// Text for an XML document, escaped and in UTF-8, buffered on its way to a sink.
#pragma once

#include <string>
#include <string_view>

#include "epub/byte_sink.h"

namespace fenmark::epub {

class XmlOut {
 public:
  explicit XmlOut(ByteSink& sink) : sink_(sink) {}
  // Markup, written as given.
  void Raw(std::string_view markup);
  // Character data: & < > " escaped; what XML cannot hold (control characters, U+FFFE, U+FFFF)
  // left out; a lone surrogate as U+FFFD.
  void Text(std::u16string_view text);
  void Text(char16_t unit) { Text(std::u16string_view(&unit, 1)); }
  // False once a write has failed.
  bool Flush();

 private:
  void FlushText(bool keepHighHalf = false);
  bool WriteBytes();

  ByteSink& sink_;
  std::u16string pending_;  // character data not yet in UTF-8
  std::string bytes_;
  bool ok_ = true;
};

// UTF-8 text escaped as Text escapes it, for the small documents built whole.
std::string Escaped(std::string_view utf8);

}  // namespace fenmark::epub

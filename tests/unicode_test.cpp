// The UTF-8 that headings are handed out in, from the UTF-16 the scans work in.
#include "core/text/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace fenmark {
namespace {

TEST(AppendUtf8, EveryWidthAndEverySurrogateCase) {
  struct Case {
    std::u16string text;
    std::string utf8;
  };
  const Case cases[] = {
      {u"", ""},
      {u"Ch1", "Ch1"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
      {u"第一章", "\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0"},
      {u"\uFFFF", "\xEF\xBF\xBF"},
      {u"\uD7FF\uE000", "\xED\x9F\xBF\xEE\x80\x80"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      // A lone surrogate, high at the end or before anything but a low one, or low alone.
      {u"a\xD800", "a\xEF\xBF\xBD"},
      {u"\xD800x", "\xEF\xBF\xBDx"},
      {u"\xD800\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
      {u"\xDC00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {u"\xDFFF", "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    std::string out = "kept ";
    AppendUtf8(c.text, out);
    EXPECT_EQ(out, "kept " + c.utf8) << c.utf8;
  }
}

}  // namespace
}  // namespace fenmark

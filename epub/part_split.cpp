#include "epub/part_split.h"

#include "core/text/unicode.h"
#include "epub/text_stream.h"

namespace fenmark::epub {
namespace {

bool EndsSentence(char16_t u) {
  return u == u'\u3002' || u == u'\uFF01' || u == u'\uFF1F' || u == u'\u2026' || u == u'!' ||
         u == u'?' || u == u'\u201D' || u == u'\u300D' || u == u'\u300F';
}

}  // namespace

bool SplitIntoParts(ByteSource& book, const BlockCodec& codec, std::uint64_t start,
                    std::uint64_t end, std::vector<std::uint64_t>* starts) {
  starts->assign(1, start);
  TextStream text(book, codec, start, end);
  std::uint64_t partStart = start;
  std::uint64_t lineStart = start;
  bool afterLineEnd = false;
  bool afterCr = false;
  bool cutAtNextLine = false;     // a paragraph ended past the minimum
  bool afterSentence = false;     // the last unit ended a sentence
  std::uint64_t sentenceCut = 0;  // where a long paragraph may be cut; 0 for nowhere yet
  char16_t u = 0;
  std::uint64_t at = 0;
  const auto cut = [&](std::uint64_t where) {
    starts->push_back(where);
    partStart = where;
    cutAtNextLine = false;
    sentenceCut = 0;
  };
  while (text.Next(&u, &at)) {
    const bool lf = u == u'\n';
    if (lf && afterCr) {
      afterCr = false;
      continue;
    }
    afterCr = u == u'\r';
    if (afterLineEnd) lineStart = at;
    afterLineEnd = lf || u == u'\r' || u == u'\u2029';
    if (afterSentence && at - partStart >= kPartMinBytes) sentenceCut = at;
    afterSentence = EndsSentence(u);
    if (afterLineEnd) {
      if (at - partStart >= kPartMinBytes) cutAtNextLine = true;
      continue;
    }
    if (cutAtNextLine) {
      // Blank lines stay with the part before; the next one starts with a line of text.
      if (!IsTrimSpace(u)) cut(lineStart);
    } else if (at - partStart >= kPartMaxBytes && (u < 0xDC00 || u > 0xDFFF)) {
      cut(sentenceCut != 0 ? sentenceCut : at);
    }
  }
  return !text.failed();
}

}  // namespace fenmark::epub

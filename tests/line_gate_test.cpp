// The line gate turns away nearly every line before the classifier sees it. Whatever shape the
// classifier takes, the gate must let through, or the shape is never found in a real book: the
// classifier's own tests would pass on lines a scan never gives it.
#include "core/parse/extended/line_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/parse/extended/classify.h"
#include "tests/test_support.h"

namespace fenmark::extended {
namespace {

using test::Show;

// Heading lines built from their parts: indentation, what may stand before the heading, the
// heading's start, and what may follow it.
constexpr std::u16string_view kIndents[] = {u"", u"　　", u"\t", u"  ", u"\u00A0"};
constexpr std::u16string_view kLeads[] = {u"",     u"【",       u"[",        u"===",       u"5.",
                                          u"5、",  u"10、",     u"☆、",      u"●",         u"正文 ",
                                          u"正文", u"浮生尽之", u"上卷 ",    u"《书名》 ", u"（",
                                          u"(",    u"〔",       u"《书名》", u"【书名】"};
constexpr std::u16string_view kHeads[] = {
    u"第一章", u"第１２章",  u"第〇二章",   u"第壹卷",       u"第十二回", u"第3话",       u"序章",
    u"楔子",   u"番外三",    u"尾声",       u"后记",         u"大结局",   u"出版说明",    u"代序",
    u"卷首语", u"1.",        u"1．",        u"001",          u"1.1",      u"一、",        u"十二",
    u"12",     u"卷一",      u"Chapter 12", u"chapter 3",    u"Part 2",   u"【12】",      u"〇一",
    u"○",      u"星野变 三", u"铁甲 三",    u"星野变　１２", u"铁甲\t三", u"铁甲\u00A012"};
constexpr std::u16string_view kTails[] = {
    u"", u" 风起", u"：重生", u"】", u"===", u"12", u" 标题　　他走了。", u"\t他走了。",
    // Long lines: a paragraph sharing the heading's line, and a title a reader cuts.
    u" 标题　　他走了很远的路，终于来到了那座城市的城门下面，看见城门上挂着一块很大的牌匾，上面写着"
    u"几个大字，还有几个小字，写得很好看，他看了很久很久。",
    u" 俏潘娘帘下勾情老王婆茶坊说技诗曰：芙蓉面，冰雪肌，生来娉婷年已笄。袅袅倚门余。梅花半含蕊，"
    u"似开还闭。初见帘边，羞涩还留住；再过楼头，款接多欢喜。"};

TEST(LineGate, LetsThroughEveryLineTheClassifierTakes) {
  const Options options;  // the rules a scan runs with
  for (const auto head : kHeads) {
    bool taken = false;
    for (const auto indent : kIndents) {
      for (const auto lead : kLeads) {
        for (const auto tail : kTails) {
          std::u16string line(indent);
          line.append(lead).append(head).append(tail);
          for (const bool numbered : {false, true}) {
            const Candidate found = ClassifyLine(line, options, numbered);
            if (found.form == Form::kNone) continue;
            taken = true;
            // A scan asks for a numeral after a title only when its scheme has such titles.
            const bool titleNumerals = found.form == Form::kTitleNumeral;
            EXPECT_TRUE(MayHoldHeading(line, titleNumerals))
                << Show(line) << " form " << static_cast<int>(found.form)
                << (numbered ? ", numbered book" : "");
          }
        }
      }
    }
    // Each start makes a heading somewhere, or it tests nothing.
    EXPECT_TRUE(taken) << Show(head);
  }
}

// A short line that starts with a numeral (digits too), a prologue word's first character or a
// half, and begins none of their shapes, is judged as a line without a starter: by a 第 near its
// start and by its end. Such lines are most of the short paragraphs that start with those
// characters.
TEST(LineGate, StartersThatBeginNoShapeAskForMore) {
  const struct {
    const char16_t* line;
    bool titleNumerals;
    bool mayHold;
  } cases[] = {
      {u"一个人走了", false, false},
      {u"陆小凤笑了", false, false},
      {u"大家都笑了", false, false},
      {u"　　后来他走了", false, false},
      {u"上面写着字", false, false},
      {u"最后", false, false},
      {u"一、出发", false, true},
      {u"十二", false, true},
      {u"三 标题", false, true},
      {u"后记", false, true},
      {u"大结局 再见", false, true},
      {u"上卷 春", false, true},
      {u"大主宰 第一章", false, true},
      {u"后来（代序）", false, true},
      {u"一千零一夜 三", true, true},
      {u"一千零一夜 三", false, false},
      // Digits begin a numbered shape only before their mark; a note or a date does not.
      {u"１黌門秀士：黌門，學宮。", false, false},
      {u"1949年的冬天", false, false},
      {u"12|标题", false, true},
      {u"3-风起", false, true},
      {u"5第5章 出发", false, true},
      {u"2019年版 后记", false, true},
      {u"００１　标题", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MayHoldHeading(c.line, c.titleNumerals), c.mayHold) << Show(c.line);
  }
}

}  // namespace
}  // namespace fenmark::extended

// Every line the legacy rules take is a heading under the extended rules too, cut where a reader
// would cut it, unless a named prose guard turns it away: small excerpts of real books, each
// scanned with both rule sets through the modern API.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/parse/extended/rules.h"
#include "core/text/unicode.h"
#include "fenmark.h"
#include "tests/test_support.h"

namespace fenmark {
namespace {

using test::ApiHeading;

// The line set off by blank lines inside a paragraph or two of text, as UTF-8.
std::string Excerpt(const std::u16string& line) {
  std::string book;
  AppendUtf8(u"　　他走了很远的路。\n\n" + line + u"\n\n　　城门就在眼前。\n", book);
  return book;
}

std::vector<ApiHeading> Scan(const std::string& book, fenmark_rules rules) {
  fenmark_options options{sizeof(fenmark_options), rules, 0};
  std::vector<ApiHeading> got;
  EXPECT_EQ(
      fenmark_scan_memory(book.data(), book.size(), &options, test::KeepHeading, &got, nullptr),
      FENMARK_OK);
  return got;
}

// The guard the extended rules name for the excerpt's third line.
extended::Guard GuardOf(const std::u16string& line) {
  const std::u16string before = u"　　他走了很远的路。";
  const std::u16string blank;
  extended::Rules rules;
  rules.Decide();
  rules.Next({before, blank, blank});
  rules.Next({blank, before, line});
  rules.Next({line, blank, blank});
  return rules.rejected();
}

std::string Utf8(const std::u16string& text) {
  std::string out;
  AppendUtf8(text, out);
  return out;
}

TEST(LegacyKept, EveryLegacyHeadingStaysOrANamedGuardTurnsItAway) {
  const struct {
    const char16_t* line;
    const char16_t* heading;  // the extended rules' heading text; null when a guard turns it away
    extended::Guard guard;
  } cases[] = {
      // The opening poem follows the title on its line, with no separator.
      {u"第二回 俏潘娘帘下勾情老王婆茶坊说技诗曰：芙蓉面，冰雪肌，生来娉婷年已笄。袅袅倚门余。"
       u"梅花半含蕊，似开还闭。初见帘边，羞涩还留住；再过楼头，款接多欢喜。",
       u"第二回 俏潘娘帘下勾情老王婆茶坊说技", extended::Guard::kNone},
      // A shorter line, no space after the unit: cut before the poem all the same.
      {u"第五十九回西门庆露阳惊爱月李瓶儿睹物哭官哥诗曰：枫叶初丹槲叶黄，河阳愁鬓恰新霜。",
       u"第五十九回西门庆露阳惊爱月李瓶儿睹物哭官哥", extended::Guard::kNone},
      // A 集 and a 章 in one heading, a comma in its title.
      {u"第二十一集第164章飘渺，重逢", u"第二十一集第164章飘渺，重逢", extended::Guard::kNone},
      // Past the longest heading: a site's note after the title.
      {u"第七章  我就是约翰·高尔特　[本章字数：32160 最新更新时间：2012-01-01 12:00:00.0 "
       u"本书首发于某某文学网站]",
       u"第七章  我就是约翰·高尔特", extended::Guard::kNone},
      // A book's title, a space, then 第.
      {u"《书名》 第三部：一缕阳光 143", u"第三部：一缕阳光 143", extended::Guard::kNone},
      // 第三部分 standing alone is a part of the book.
      {u"第三部分", u"第三部分", extended::Guard::kNone},
      // A lead that is no ideograph: a site's word, a symbol.
      {u"VIP章节 第1章 离别", u"第1章 离别", extended::Guard::kNone},
      {u"◎ 第二章 重逢", u"第二章 重逢", extended::Guard::kNone},
      // Prose the legacy rules take, turned away by name.
      {u"第一部分，我们先说历史。", nullptr, extended::Guard::kUnitWord},
      {u"第一卷，他写了三年。", nullptr, extended::Guard::kMarkAfterUnit},
      {u"第一节课上，老师点了他的名。", nullptr, extended::Guard::kUnitWord},
      {u"第一册<七星鲁王宫>，包括：", nullptr, extended::Guard::kListLead},
      {u"第一部《孤身墓中》完", nullptr, extended::Guard::kPartEnd},
      {u"第一卷 完", nullptr, extended::Guard::kPartEnd},
      {u"第一卷·完", nullptr, extended::Guard::kPartEnd},
      {u"第二部（完）", nullptr, extended::Guard::kPartEnd},
      {u"第二卷 《风起》 终", nullptr, extended::Guard::kPartEnd},
      {u"『状态:更新到:第106章 妖艳贱货陈立果（十六）』", nullptr, extended::Guard::kBookDetails},
      {u"最新章节：第九十八章 归来", nullptr, extended::Guard::kBookDetails},
  };
  for (const auto& c : cases) {
    const std::string book = Excerpt(c.line);
    const std::vector<ApiHeading> legacy = Scan(book, FENMARK_RULES_LEGACY);
    const std::vector<ApiHeading> extended = Scan(book, FENMARK_RULES_EXTENDED);
    ASSERT_EQ(legacy.size(), 1u) << Utf8(c.line) << ": a line the legacy rules take";
    if (c.heading == nullptr) {
      EXPECT_TRUE(extended.empty()) << Utf8(c.line);
      EXPECT_EQ(GuardOf(c.line), c.guard) << Utf8(c.line);
      continue;
    }
    ASSERT_EQ(extended.size(), 1u) << Utf8(c.line);
    EXPECT_EQ(extended[0].text, Utf8(c.heading));
    EXPECT_EQ(extended[0].line, legacy[0].line) << Utf8(c.line);
  }
}

}  // namespace
}  // namespace fenmark

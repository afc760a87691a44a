#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/parse/extended/classify.h"
#include "core/parse/extended/line_split.h"
#include "core/parse/extended/numerals.h"
#include "core/parse/extended/rules.h"
#include "tests/test_support.h"

namespace fenmark::extended {
namespace {

using test::Show;

std::u16string_view HeadingText(std::u16string_view line, const Candidate& found) {
  return line.substr(found.begin, found.end - found.begin);
}

TEST(ExtendedNumeralsTest, Values) {
  const struct {
    const char16_t* run;
    std::int64_t value;
  } cases[] = {{u"一", 1},           {u"十", 10},        {u"十二", 12},
               {u"二十", 20},        {u"一百零三", 103}, {u"一百二十三", 123},
               {u"三零七", 307},     {u"一〇一", 101},   {u"两千零一", 2001},
               {u"一万二千", 12000}, {u"壹佰贰拾", 120}, {u"陸", 6},
               {u"007", 7},          {u"１２", 12},      {u"○", 0},
               {u"一2", -1},         {u"12三", -1},      {u"", -1}};
  for (const auto& c : cases) EXPECT_EQ(NumeralValue(c.run), c.value) << Show(c.run);
}

TEST(ExtendedNumeralsTest, LegacySetIsNarrower) {
  for (char16_t ch : std::u16string_view(u"〇○兩万萬壹贰叁肆伍陆柒捌玖拾佰仟")) {
    EXPECT_TRUE(IsChineseNumeral(ch)) << Show(std::u16string(1, ch));
    EXPECT_FALSE(IsChineseNumeral(ch, true)) << Show(std::u16string(1, ch));
  }
  EXPECT_TRUE(IsNumeral(u'两', true));
  EXPECT_FALSE(IsNumeral(u'５', true));
  EXPECT_FALSE(IsNumeral(u'的'));
}

// Lines every book takes (第, prologue words, 卷一) and the shapes a scheme may take.
TEST(ExtendedClassifyTest, AcceptedLines) {
  const struct {
    const char16_t* line;
    Form form;
    Level level;
    const char16_t* heading;
  } cases[] = {
      {u"第一章 神棍萧楚", Form::kDi, Level::kChapter, u"第一章 神棍萧楚"},
      // Indentation of every kind, and trailing white space, stay outside the heading.
      {u"　　第十五章 胖子  ", Form::kDi, Level::kChapter, u"第十五章 胖子"},
      {u"\t第3章 出发", Form::kDi, Level::kChapter, u"第3章 出发"},
      {u"\u00A0 第328章都是杀胚", Form::kDi, Level::kChapter, u"第328章都是杀胚"},
      {u"第　一　回　 望成名學究訓頑兒", Form::kDi, Level::kChapter,
       u"第　一　回　 望成名學究訓頑兒"},
      {u"第300章第三阶段", Form::kDi, Level::kChapter, u"第300章第三阶段"},
      {u"第627章 贱神，还我命来！", Form::kDi, Level::kChapter, u"第627章 贱神，还我命来！"},
      {u"第一章：重生", Form::kDi, Level::kChapter, u"第一章：重生"},
      // Levels, and the wider numerals and units.
      {u"第一卷 七星鲁王", Form::kDi, Level::kVolume, u"第一卷 七星鲁王"},
      {u"第二册", Form::kDi, Level::kVolume, u"第二册"},
      {u"第三冊 下", Form::kDi, Level::kVolume, u"第三冊 下"},
      {u"第二部 黑暗森林", Form::kDi, Level::kPart, u"第二部 黑暗森林"},
      {u"第二季", Form::kDi, Level::kPart, u"第二季"},
      {u"第〇〇一章 开端", Form::kDi, Level::kChapter, u"第〇〇一章 开端"},
      {u"第１２章 归来", Form::kDi, Level::kChapter, u"第１２章 归来"},
      {u"第壹佰章", Form::kDi, Level::kChapter, u"第壹佰章"},
      {u"第兩千零一節 結局", Form::kDi, Level::kChapter, u"第兩千零一節 結局"},
      {u"第三幕 谢幕", Form::kDi, Level::kChapter, u"第三幕 谢幕"},
      {u"第十话 再会", Form::kDi, Level::kChapter, u"第十话 再会"},
      {u"第二篇 少年", Form::kDi, Level::kChapter, u"第二篇 少年"},
      {u"第一至第十四章修改版", Form::kDi, Level::kChapter, u"第一至第十四章修改版"},
      {u"第廿一回 大闹", Form::kDi, Level::kChapter, u"第廿一回 大闹"},
      // Heading and first paragraph on one line: the heading ends at the paragraph's indent.
      {u"第四十三回 争宠爱金莲惹气　　诗曰：……", Form::kDi, Level::kChapter,
       u"第四十三回 争宠爱金莲惹气"},
      {u"第五章 夜\t他走了。", Form::kDi, Level::kChapter, u"第五章 夜"},
      // What follows such a break without a sentence mark, no longer than a title, is the title.
      {u"第二回　　賈夫人仙逝揚州城　冷子興演說榮國府", Form::kDi, Level::kChapter,
       u"第二回　　賈夫人仙逝揚州城　冷子興演說榮國府"},
      {u"第一章   如龙公子", Form::kDi, Level::kChapter, u"第一章   如龙公子"},
      {u"第6章\t重逢  ", Form::kDi, Level::kChapter, u"第6章\t重逢"},
      {u"第一章 重逢　　更新时间：2019-01-01", Form::kDi, Level::kChapter, u"第一章 重逢"},
      {u"第一章\t\t2019-01-01", Form::kDi, Level::kChapter, u"第一章"},
      {u"第九章\t他走了很远很远的路终于来到了那座城市的城门下面看见城门上挂着牌匾", Form::kDi,
       Level::kChapter, u"第九章"},
      // A line too long for a heading is cut where a reader would cut it: before an opening
      // poem, before a bracketed note, after the first sentence, at the last break.
      {u"第二回 俏潘娘帘下勾情老王婆茶坊说技诗曰：芙蓉面，冰雪肌，生来娉婷年已笄。袅袅倚门余。"
       u"梅花半含蕊，似开还闭。初见帘边，羞涩还留住；再过楼头，款接多欢喜。",
       Form::kDi, Level::kChapter, u"第二回 俏潘娘帘下勾情老王婆茶坊说技"},
      {u"第七章  我就是约翰·高尔特　[本章字数：32160 最新更新时间：2012-01-01 "
       u"12:00:00.0]　这里是站点的说明文字很长很长",
       Form::kDi, Level::kChapter, u"第七章  我就是约翰·高尔特"},
      {u"第一章 这一天他走了很远很远的路终于来到了那座城市的城门下面看见城门上挂着一块很大的牌匾上"
       u"面写着几个大字还有几个小字写得很好看",
       Form::kDi, Level::kChapter, u"第一章"},
      // Two units: the inner one is the chapter; its title may hold a clause mark on a line set
      // off by a blank line (see the rules' tests).
      {u"第二十一集第164章 飘渺，重逢", Form::kDi, Level::kChapter,
       u"第二十一集第164章 飘渺，重逢"},
      {u"第六章 晨   天亮了。", Form::kDi, Level::kChapter, u"第六章 晨"},
      // A 第 behind a lead: a site prefix, a contents mark, a decoration, a title with 之.
      {u"    正文 第一回 宴桃园豪杰三结义", Form::kDi, Level::kChapter, u"第一回 宴桃园豪杰三结义"},
      {u"《》目录 第一回　灵根育孕源流出　心性修持大道生", Form::kDi, Level::kChapter,
       u"第一回　灵根育孕源流出　心性修持大道生"},
      {u"5.第5章", Form::kDi, Level::kChapter, u"第5章"},
      {u"===第3章===", Form::kDi, Level::kChapter, u"第3章"},
      {u"【第一章】", Form::kDi, Level::kChapter, u"第一章"},
      {u"【第一章】 重逢", Form::kDi, Level::kChapter, u"【第一章】 重逢"},
      // A title that begins with an end word is no end of a part.
      {u"第十章 完美", Form::kDi, Level::kChapter, u"第十章 完美"},
      {u"第三卷 终结者", Form::kDi, Level::kVolume, u"第三卷 终结者"},
      // A chapter may be titled with an end word; only a volume or a part ends so.
      {u"第十章（完）", Form::kDi, Level::kChapter, u"第十章（完）"},
      {u"（第3章）重逢", Form::kDi, Level::kChapter, u"（第3章）重逢"},
      {u"〖第一章〗 初见", Form::kDi, Level::kChapter, u"〖第一章〗 初见"},
      {u"〔第3章〕", Form::kDi, Level::kChapter, u"第3章"},
      // 、 after a number or a decoration is the number's mark, a decoration too.
      {u"5、第5章 出发", Form::kDi, Level::kChapter, u"第5章 出发"},
      {u"114、第一百一十四章", Form::kDi, Level::kChapter, u"第一百一十四章"},
      {u"☆、第 1 章", Form::kDi, Level::kChapter, u"第 1 章"},
      {u"●第一卷 夺宫", Form::kDi, Level::kVolume, u"第一卷 夺宫"},
      {u"　　浮生尽之第一章（1）", Form::kDi, Level::kChapter, u"浮生尽之第一章（1）"},
      // The book's name a site sets before every chapter is no part of the heading.
      {u"《斗罗大陆》第一章 斗罗大陆，异界唐三", Form::kDi, Level::kChapter,
       u"第一章 斗罗大陆，异界唐三"},
      {u"【斗罗大陆】第二章 唐三", Form::kDi, Level::kChapter, u"第二章 唐三"},
      {u"[斗罗大陆]第3章", Form::kDi, Level::kChapter, u"第3章"},
      // Prologue words, alone or with a title.
      {u"序章", Form::kPrologue, Level::kChapter, u"序章"},
      {u" 序", Form::kPrologue, Level::kChapter, u"序"},
      {u"楔子 风起", Form::kPrologue, Level::kChapter, u"楔子 风起"},
      {u"番外1 A大美女排行榜", Form::kPrologue, Level::kChapter, u"番外1 A大美女排行榜"},
      {u"番外三：肖宝贝取名记", Form::kPrologue, Level::kChapter, u"番外三：肖宝贝取名记"},
      {u"　　番外  诀别曲", Form::kPrologue, Level::kChapter, u"番外  诀别曲"},
      {u"尾声（上）", Form::kPrologue, Level::kChapter, u"尾声（上）"},
      {u"附录 陈世骧先生书函", Form::kPrologue, Level::kChapter, u"附录 陈世骧先生书函"},
      {u"卷首语 ", Form::kPrologue, Level::kChapter, u"卷首语"},
      {u"译者序", Form::kPrologue, Level::kChapter, u"译者序"},
      {u"大结局", Form::kPrologue, Level::kChapter, u"大结局"},
      {u"上架感言", Form::kPrologue, Level::kChapter, u"上架感言"},
      {u"番外之深夜", Form::kPrologue, Level::kChapter, u"番外之深夜"},
      {u"番外五烟火人间", Form::kPrologue, Level::kChapter, u"番外五烟火人间"},
      // A title ending in a prologue word set apart.
      {u"我与地坛（代序）", Form::kPrologue, Level::kChapter, u"我与地坛（代序）"},
      {u"　　时光之末   后记", Form::kPrologue, Level::kChapter, u"时光之末   后记"},
      {u"台版番外二 重逢", Form::kPrologue, Level::kChapter, u"台版番外二 重逢"},
      {u"【楔子】", Form::kPrologue, Level::kChapter, u"【楔子】"},
      // Shapes without 第; whether they count is the book's scheme.
      {u"卷一 江湖", Form::kJuan, Level::kVolume, u"卷一 江湖"},
      // A book in halves or thirds.
      {u"卷上", Form::kJuan, Level::kVolume, u"卷上"},
      {u"上卷 春", Form::kJuan, Level::kVolume, u"上卷 春"},
      {u"　　下部", Form::kJuan, Level::kPart, u"下部"},
      {u"中篇：归来", Form::kJuan, Level::kPart, u"中篇：归来"},
      {u"1.失业", Form::kArabicDot, Level::kChapter, u"1.失业"},
      {u"　　1.失业　　香橙失业了，她没想到。", Form::kArabicDot, Level::kChapter, u"1.失业"},
      {u"2．寂静的春天", Form::kArabicDot, Level::kChapter, u"2．寂静的春天"},
      {u"15.三体、哥白尼、宇宙橄榄球", Form::kArabicDot, Level::kChapter,
       u"15.三体、哥白尼、宇宙橄榄球"},
      {u"224.为了钱，他忍！(2087字)", Form::kArabicDot, Level::kChapter,
       u"224.为了钱，他忍！(2087字)"},
      {u"4．", Form::kArabicDot, Level::kChapter, u"4．"},
      {u"1、目标", Form::kArabicComma, Level::kChapter, u"1、目标"},
      {u"001 初见", Form::kArabicSpace, Level::kChapter, u"001 初见"},
      {u"12|重逢", Form::kArabicMark, Level::kChapter, u"12|重逢"},
      {u"【12】重逢", Form::kArabicMark, Level::kChapter, u"【12】重逢"},
      {u"〖七〗", Form::kArabicMark, Level::kChapter, u"〖七〗"},
      {u"（一）初见", Form::kArabicMark, Level::kChapter, u"（一）初见"},
      {u"(12) 重逢", Form::kArabicMark, Level::kChapter, u"(12) 重逢"},
      {u"22", Form::kArabicBare, Level::kChapter, u"22"},
      {u"　　一、殉国的公主", Form::kChineseComma, Level::kChapter, u"一、殉国的公主"},
      {u"十三 水榭听香 指点群豪戏", Form::kChineseSpace, Level::kChapter,
       u"十三 水榭听香 指点群豪戏"},
      {u"十二", Form::kChineseBare, Level::kChapter, u"十二"},
      {u"Chapter 12", Form::kLatin, Level::kChapter, u"Chapter 12"},
      {u"CHAPTER 3 The End", Form::kLatin, Level::kChapter, u"CHAPTER 3 The End"},
      {u"part 6 跟班微微", Form::kLatin, Level::kChapter, u"part 6 跟班微微"},
      {u"part3", Form::kLatin, Level::kChapter, u"part3"},
      {u"正文 出版者言", Form::kNamed, Level::kChapter, u"出版者言"},
      {u"星野变 三", Form::kTitleNumeral, Level::kChapter, u"星野变 三"},
  };
  for (const auto& c : cases) {
    const Candidate found = ClassifyLine(c.line, Options{});
    EXPECT_EQ(found.form, c.form) << Show(c.line);
    EXPECT_EQ(found.level, c.level) << Show(c.line);
    EXPECT_EQ(Show(HeadingText(c.line, found)), Show(c.heading)) << Show(c.line);
  }
}

TEST(ExtendedClassifyTest, RejectedLines) {
  const char16_t* const cases[] = {
      // Prose after the unit: a word, a particle, a clause.
      u"第一节课就是班主任秦燕的语文课。",
      u"    第一节课。",
      u"第一节和第二节课是语文课，临时测验。",
      u"第三节比赛结束的时候，二喜才如梦初醒的喊了一声",
      u"第一部分，是最纯粹的体能训练！",
      u"第一部分是1990年的4月2日记录的",
      u"第三回合开始了",
      u"第二回来的时候",
      u"第一卷，《凡尘神域》，完。",
      u"《红楼梦》第一回写的是甄士隐。",
      u"《三国》和《水浒》第一回 都好",
      u"【注】第一回写的是甄士隐。",
      u"【注】和【按】第一回 都好",
      u"第一卷完",
      u"第三章的内容",
      u"第四回中既將薛家母子在榮府內寄居等事略已表明，此回則暫不能寫矣．",
      u"第一册<七星鲁王宫>，包括：",
      u"第二篇文章",
      // No unit.
      u"第一次见面",
      u"第章",
      // 第 inside a sentence, or behind a lead with clause marks or quotes.
      u"他是第一章的主角",
      u"他说，第一章 完",
      u"“第三章 开始”",
      u"我们这一次一起去看的第一章",
      u"总之第一章写得不好",
      u"他说、第一章 完",  // 、 after a word joins clauses
      // Prologue words as the start of prose.
      u"序幕拉开了",
      u"前言不搭后语",
      u"后记得那天",
      u"尾声响起，大家都走了。",
      u"番外的故事很长，先说到这里。",
      u"他写完了后记",        // the word not set apart
      u"他说：这是（代序）",  // a sentence before it
      u"【楔形文字】",
      u"正文如下",
      // Numbers in prose, decimals, list leads.
      u"1.5倍的速度",
      u"300下俯卧撑",
      u"1点恶魔值......",
      u"2.远距离躲避计划:",
      u"1、我们要做的事情很多。",
      u"2：用礼物敲开她的心，你已经成功了一半！接下来就是刷存在感，让她感受到你在！",
      u"一个人走了",
      u"（一个人）",
      u"十分钟后",
      u"卷起袖子",
      u"卷一卷",
      u"卷上了",
      u"第一卷终",
      u"第三卷 完结",
      u"第一部《孤身墓中》完",
      u"上集说到，他走了",
      u"下部的人都走了",
      u"中篇小说",
      u"上卷：他说，我们走吧。",
      u"Partial 3",
      u"part2b",
      u"Chapters",
      u"他说 三",  // too short a stem is fine, but a clause is not: see the next
      u"他说：好 三",
      u"",
      u"　　",
  };
  for (const char16_t* line : cases) {
    const Candidate found = ClassifyLine(line, Options{});
    if (std::u16string_view(line) == u"他说 三") {
      // A title-and-numeral shape; only a book whose scheme has the stem 他说 takes it.
      EXPECT_EQ(found.form, Form::kTitleNumeral);
      continue;
    }
    EXPECT_EQ(found.form, Form::kNone) << Show(line);
  }
}

// Each rule can be switched off on its own, for measuring its gain.
TEST(ExtendedClassifyTest, OptionsSwitchRulesOff) {
  auto off = [](bool Options::*rule) {
    Options options;
    options.*rule = false;
    return options;
  };
  EXPECT_EQ(ClassifyLine(u"　　第一章", off(&Options::indent)).form, Form::kNone);
  EXPECT_EQ(ClassifyLine(u" 第一章", off(&Options::indent)).form, Form::kDi);  // the legacy lead
  EXPECT_EQ(ClassifyLine(u"第１章", off(&Options::wideNumerals)).form, Form::kNone);
  EXPECT_EQ(ClassifyLine(u"第一幕", off(&Options::wideNumerals)).form, Form::kNone);
  EXPECT_EQ(ClassifyLine(u"第一节课", off(&Options::proseGuards)).form, Form::kDi);
  EXPECT_NE(ClassifyLine(u"5.第5章", off(&Options::decorations)).form, Form::kDi);
  EXPECT_EQ(ClassifyLine(u"序章", off(&Options::prologue)).form, Form::kNone);
  EXPECT_EQ(ClassifyLine(u"1.失业", off(&Options::numbered)).form, Form::kNone);
  const std::u16string_view shared = u"第一章 夜　　天黑了";
  const Candidate whole = ClassifyLine(shared, off(&Options::sharedLine));
  EXPECT_EQ(Show(HeadingText(shared, whole)), Show(shared));
}

// Runs both passes over a small book and gives the heading texts found, with their levels.
struct Found {
  std::u16string heading;
  Level level;
};

std::vector<Found> Scan(const std::vector<std::u16string>& book, bool wantsWholeBook = false,
                        Options options = {}) {
  Rules rules(options);
  auto line = [&](std::size_t i) {
    return Line{book[i], i > 0 ? std::u16string_view(book[i - 1]) : std::u16string_view(),
                i + 1 < book.size() ? std::u16string_view(book[i + 1]) : std::u16string_view()};
  };
  for (std::size_t i = 0; i < book.size(); ++i) rules.Observe(line(i));
  EXPECT_EQ(rules.WantsWholeBook(), wantsWholeBook);
  rules.Decide();
  std::vector<Found> found;
  for (std::size_t i = 0; i < book.size(); ++i) {
    const Line l = line(i);
    if (const auto match = rules.Next(l)) {
      found.push_back(
          {std::u16string(l.text.substr(match->begin, match->end - match->begin)), match->level});
    }
  }
  return found;
}

std::vector<std::string> Headings(const std::vector<Found>& found) {
  std::vector<std::string> shown;
  for (const Found& f : found) shown.push_back(Show(f.heading));
  return shown;
}

std::vector<std::string> Shown(std::initializer_list<const char16_t*> texts) {
  std::vector<std::string> shown;
  for (const char16_t* t : texts) shown.push_back(Show(t));
  return shown;
}

// The lines of a book where each unindented line (a heading) is followed by a few paragraphs, as
// chapters are: headings stand apart, list items do not.
std::vector<std::u16string> Chapters(std::initializer_list<const char16_t*> lines) {
  std::vector<std::u16string> book;
  for (const char16_t* line : lines) {
    book.emplace_back(line);
    if (line[0] == u'　') continue;
    for (int p = 0; p < 6; ++p) book.emplace_back(u"　　日子如流水，一天又过去了。");
  }
  return book;
}

TEST(ExtendedSchemeTest, DiBookKeepsItsNumberedListsAsText) {
  const std::vector<std::u16string> book = {
      u"第一章 出门",    u"　　他列了一张单子：", u"　　1.带上干粮", u"　　2.带上水",
      u"　　3.带上刀",   u"　　4.带上钱",         u"第二章 上路",    u"　　1.先向东走",
      u"　　2.再向北走", u"　　3.过河",           u"　　4.翻山",     u"　　5.进城",
      u"第三章 进城",    u"　　一、找客栈",       u"　　二、找饭馆", u"　　三、找人",
      u"第四章 客栈",    u"　　1.掌柜",           u"　　2.小二",     u"　　3.客人",
  };
  EXPECT_EQ(Headings(Scan(book)),
            Shown({u"第一章 出门", u"第二章 上路", u"第三章 进城", u"第四章 客栈"}));
}

TEST(ExtendedSchemeTest, NumberedBookTakesItsNumbers) {
  const std::vector<std::u16string> book = Chapters({
      u"1.失业",
      u"　　香橙失业了。",
      u"　　她要做三件事：",
      u"　　1、找工作",
      u"　　2、找房子",
      u"　　3、找朋友",
      u"2.走为上策",
      u"　　她走了。",
      u"3.人比人得死",
      u"　　她又回来了。",
      u"4 楚飞扬",  // another shape going on from 3.
      u"　　他来了。",
      u"　　9 个人",  // a number that does not go on from 4
      u"5．有招聘",
      u"　　招聘开始了。",
      u"6.走错门了",
      u"　　门开了。",
      u"后记",
  });
  EXPECT_EQ(Headings(Scan(book)), Shown({u"1.失业", u"2.走为上策", u"3.人比人得死", u"4 楚飞扬",
                                         u"5．有招聘", u"6.走错门了", u"后记"}));
}

// Numbers that begin again at 1 where a part begins (第一幕 1. 2. … 第二幕 1. …) are the
// chapters inside the parts; a list whose items stand a few lines apart is no scheme, even a long
// one, and does not go on from the chapters (a reading list in an afterword).
TEST(ExtendedSchemeTest, NumbersBeginAgainWhereAPartBegins) {
  const std::vector<std::u16string> book = Chapters(
      {u"第一幕 卡塞尔之门", u"1.路明非", u"2.梦想", u"3.见面", u"第二幕 神秘的学院", u"1.表白",
       u"2.天使降临", u"3、燃烧的棋子", u"4、独特的级",  // another shape going on, far from any
                                                         // other number, and on again
       u"第三幕 自由一日", u"1.标本实验", u"2.孤独", u"后记", u"　　1、一定要读的书", u"　　",
       u"　　2、一定要看的电影", u"　　", u"　　3、一定要去的地方", u"　　",
       u"　　4、一定要见的人"});
  EXPECT_EQ(Headings(Scan(book)),
            Shown({u"第一幕 卡塞尔之门", u"1.路明非", u"2.梦想", u"3.见面", u"第二幕 神秘的学院",
                   u"1.表白", u"2.天使降临", u"3、燃烧的棋子", u"4、独特的级", u"第三幕 自由一日",
                   u"1.标本实验", u"2.孤独", u"后记"}));
  std::vector<std::u16string> list = {u"　　书单："};
  for (int n = 1; n <= 12; ++n) {
    list.insert(
        list.end(),
        {u"", u"　　" + std::u16string(1, static_cast<char16_t>(u'0' + n % 10)) + u"、一本书"});
  }
  EXPECT_TRUE(Scan(list).empty());
}

// Bare arabic numbers beside Chinese-numbered chapters mark pages, however regular.
TEST(ExtendedSchemeTest, BareArabicNumbersBesideChineseChaptersArePages) {
  const std::vector<std::u16string> book =
      Chapters({u"一", u"01", u"02", u"03", u"二", u"04", u"05", u"06", u"三", u"07", u"08", u"四",
                u"09", u"10", u"五", u"11"});
  EXPECT_EQ(Headings(Scan(book)), Shown({u"一", u"二", u"三", u"四", u"五"}));
}

TEST(ExtendedSchemeTest, ALoneListIsNoScheme) {
  EXPECT_TRUE(
      Scan({u"　　他列了一张单子：", u"1.带上干粮", u"2.带上水", u"3.带上刀", u"　　然后走了。"})
          .empty());
}

TEST(ExtendedSchemeTest, ChineseNumberedAndTitleNumeralBooks) {
  const std::vector<std::u16string> wuxia =
      Chapters({u"一 青衫磊落险峰行", u"　　青衫。", u"二 玉壁月华明", u"　　玉壁。",
                u"三 马疾香幽", u"　　马疾。", u"四 崖高人远", u"　　一 二 三，他数着。"});
  EXPECT_EQ(Headings(Scan(wuxia)),
            Shown({u"一 青衫磊落险峰行", u"二 玉壁月华明", u"三 马疾香幽", u"四 崖高人远"}));

  const std::vector<std::u16string> titled =
      Chapters({u"星野变 一", u"　　星空。", u"星野变 二", u"　　原野。", u"　　他说 三",
                u"星野变 三", u"　　变化。", u"星野变 四"});
  EXPECT_EQ(Headings(Scan(titled)),
            Shown({u"星野变 一", u"星野变 二", u"星野变 三", u"星野变 四"}));
  // A part with a new title goes on from 1 in such a book; a title that does not begin at 1, or
  // begins again, is no part, and without a stem that is the scheme two steps are no scheme.
  std::vector<std::u16string> parts = titled;
  const std::vector<std::u16string> more =
      Chapters({u"铁甲 一", u"　　铁甲。", u"铁甲 二", u"风起 二", u"　　风。", u"风起 三",
                u"云落 一", u"　　云。", u"云落 二", u"云落 一"});
  parts.insert(parts.end(), more.begin(), more.end());
  EXPECT_EQ(Headings(Scan(parts)), Shown({u"星野变 一", u"星野变 二", u"星野变 三", u"星野变 四",
                                          u"铁甲 一", u"铁甲 二"}));
  EXPECT_TRUE(Scan(more, true).empty());  // short lines among prose: the spread decides
}

TEST(ExtendedSchemeTest, SitePrefixNamesHeadings) {
  const std::vector<std::u16string> book = {u"正文 出版者言",  u"　　出版。",     u"正文 第一回 起",
                                            u"　　起。",       u"正文 第二回 承", u"　　承。",
                                            u"正文 第三回 转", u"　　转。"};
  EXPECT_EQ(Headings(Scan(book)), Shown({u"出版者言", u"第一回 起", u"第二回 承", u"第三回 转"}));
  // A single 正文 line is no scheme.
  EXPECT_TRUE(Scan({u"正文 出版者言", u"　　出版。"}).empty());
}

TEST(ExtendedSchemeTest, HeadingRepeatedOnTheNextLineCountsOnce) {
  const std::vector<Found> found =
      Scan({u"1.第1章 重生", u"    第1章 重生", u"　　正文。", u"2.第2章 归来", u"    第2章 回来"});
  EXPECT_EQ(Headings(found), Shown({u"第1章 重生", u"第2章 归来", u"第2章 回来"}));
}

// A title straight after the unit that holds a clause mark is a heading only on a line a blank
// line sets off, or when it goes on from the last 第 chapter (a book without blank lines), and
// never when it ends as a sentence does.
TEST(ExtendedSchemeTest, ClauseInATitleNeedsALineSetOff) {
  EXPECT_EQ(Headings(Scan({u"　　他走了。", u"第二十一集第164章飘渺，重逢", u"", u"　　正文。"})),
            Shown({u"第二十一集第164章飘渺，重逢"}));
  EXPECT_TRUE(Scan({u"　　他走了。", u"第164章飘渺，重逢", u"　　正文。"}).empty());
  EXPECT_TRUE(Scan({u"", u"第三节比赛结束的时候，他们走了。", u""}).empty());
  EXPECT_EQ(Headings(Scan({u"第163章 相见", u"　　他走了。", u"第164章飘渺，重逢", u"　　正文。"})),
            Shown({u"第163章 相见", u"第164章飘渺，重逢"}));
  EXPECT_EQ(Headings(Scan({u"第163章 相见", u"　　他走了。", u"第170章飘渺，重逢", u"　　正文。"})),
            Shown({u"第163章 相见"}));
}

// A contents list at the front is no run of headings when its first entry comes again where the
// text begins; a run that never comes again (a list of another book's titles) stays.
TEST(ExtendedSchemeTest, FrontContentsListIsNoRunOfHeadings) {
  const std::initializer_list<const char16_t*> list = {
      u"　　目录",        u"　　第一章 血尸", u"　　第二章 五十年后",
      u"　　第三章 尸洞", u"　　第四章 棺材", u"　　第五章 青眼狐尸"};
  std::vector<std::u16string> book(list.begin(), list.end());
  for (const char16_t* chapter :
       {u"第一章 血尸", u"第二章 五十年后", u"第三章 尸洞", u"第四章 棺材", u"第五章 青眼狐尸"}) {
    const std::vector<std::u16string> body = Chapters({chapter});
    book.insert(book.end(), body.begin(), body.end());
  }
  EXPECT_EQ(Headings(Scan(book)), Shown({u"第一章 血尸", u"第二章 五十年后", u"第三章 尸洞",
                                         u"第四章 棺材", u"第五章 青眼狐尸"}));
  // A printed book's list, each entry with its page number after a leader.
  std::vector<std::u16string> paged = book;
  for (std::size_t i = 1; i <= 5; ++i) paged[i] += i % 2 == 0 ? u"……………12" : u" .... 3";
  EXPECT_EQ(Headings(Scan(paged)), Headings(Scan(book)));
  // Another first entry: the list names other chapters, and stays.
  book[1] = u"　　第一章 序曲";
  EXPECT_EQ(Scan(book).size(), 10u);
  // A volume, a part and a chapter heading one after another are no list.
  const std::vector<std::u16string> opening = Chapters(
      {u"　　第一卷 风起", u"　　第一部 云涌", u"第一章 开端", u"第二章 续", u"第一章 开端"});
  EXPECT_EQ(Scan(opening).size(), 5u);
}

TEST(ExtendedSchemeTest, LevelsAndRepeatedVolumes) {
  const std::vector<Found> found =
      Scan({u"第一卷 风起", u"第一卷 风起", u"第一部 云涌", u"第一章 开端", u"第一卷 风起",
            u"卷二 雨落", u"第二章 续"});
  ASSERT_EQ(found.size(), 6u);  // the second 第一卷 repeats the one just before it
  EXPECT_EQ(found[0].level, Level::kVolume);
  EXPECT_EQ(found[1].level, Level::kPart);
  EXPECT_EQ(found[2].level, Level::kChapter);
  EXPECT_EQ(Show(found[3].heading), Show(u"第一卷 风起"));  // after a chapter it marks a new place
  EXPECT_EQ(found[4].level, Level::kVolume);
  EXPECT_EQ(found[5].level, Level::kChapter);
}

// A book whose given lines (a heading, a section, or a block of lines joined by \n) each stand
// between blank lines, followed by six paragraphs set as body says.
std::vector<std::u16string> SetOffBook(const std::vector<std::u16string>& lines,
                                       const std::u16string& body) {
  std::vector<std::u16string> book;
  for (const std::u16string& block : lines) {
    book.emplace_back();
    for (std::size_t from = 0;;) {
      const std::size_t end = std::min(block.find(u'\n', from), block.size());
      book.push_back(block.substr(from, end - from));
      if (end == block.size()) break;
      from = end + 1;
    }
    book.emplace_back();
    for (int p = 0; p < 6; ++p) book.push_back(body + u"日子如流水，一天又过去了。");
  }
  return book;
}

// Chapters numbered again from 1 in each volume or half named without 第 (卷一, 上卷, 下部) are
// chapters of those volumes, as under 第一卷, not sections.
TEST(ExtendedSchemeTest, ChaptersUnderVolumesNamedWithout第) {
  const std::initializer_list<std::u16string> volumeSets[] = {{u"卷一 春", u"卷二 夏", u"卷三 秋"},
                                                              {u"上卷 春", u"中卷 夏", u"下卷 秋"},
                                                              {u"上部", u"中部", u"下部"}};
  for (const auto& volumes : volumeSets) {
    std::vector<std::u16string> lines;
    for (const std::u16string& volume : volumes)
      lines.insert(lines.end(), {volume, u"一", u"二", u"三"});
    const std::vector<Found> found = Scan(SetOffBook(lines, u"　　"));
    ASSERT_EQ(found.size(), lines.size()) << Show(lines[0]);
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(Show(found[i].heading), Show(lines[i]));
      EXPECT_EQ(found[i].level, i % 4 == 0
                                    ? (lines[0].back() == u'部' ? Level::kPart : Level::kVolume)
                                    : Level::kChapter)
          << Show(lines[i]);
    }
  }
}

// Sections under one chapter: numbered lines in sequence, far apart, set off as the chapter
// headings are (flush, between blank lines) while the body is indented. Lists, lines indented
// like the body, two lines alone or out of sequence, a body set like the headings are no
// sections.
TEST(ExtendedSchemeTest, SectionsInsideOneChapter) {
  const std::u16string indent = u"\u3000\u3000";
  struct Case {
    const char* name;
    std::vector<std::u16string> sections;  // between 三、丙 and 四、丁
    std::u16string body;
    bool taken;
  };
  const Case cases[] = {
      {"set off as headings",
       {u"1．反动的社会主义", u"2．保守的社会主义", u"3．空想的社会主义"},
       indent,
       true},
      {"indented like the body",
       {indent + u"1．反动的社会主义", indent + u"2．保守的社会主义",
        indent + u"3．空想的社会主义"},
       indent,
       false},
      {"two only", {u"1．反动的社会主义", u"2．保守的社会主义"}, indent, false},
      {"out of sequence",
       {u"1．反动的社会主义", u"3．保守的社会主义", u"4．空想的社会主义"},
       indent,
       false},
      {"a list of consecutive lines",
       {u"1．带上干粮\n2．带上水\n3．带上刀\n4．带上绳子"},
       indent,
       false},
      {"body set like the headings",
       {u"1．反动的社会主义", u"2．保守的社会主义", u"3．空想的社会主义"},
       u"",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool di : {false, true}) {
      std::vector<std::u16string> lines;
      const std::vector<std::u16string> chapters =
          di ? std::vector<std::u16string>{u"第一章 甲", u"第二章 乙", u"第三章 丙", u"第四章 丁"}
             : std::vector<std::u16string>{u"一、甲", u"二、乙", u"三、丙", u"四、丁"};
      lines.insert(lines.end(), chapters.begin(), chapters.end() - 1);
      lines.insert(lines.end(), c.sections.begin(), c.sections.end());
      lines.push_back(chapters.back());
      std::vector<std::string> expected;
      for (const std::u16string& chapter : chapters) {
        expected.push_back(Show(chapter));
        if (c.taken && chapter == chapters[2]) {
          for (const std::u16string& section : c.sections)
            expected.push_back(Show(section) + " /section");
        }
      }
      std::vector<std::string> shown;
      for (const Found& f : Scan(SetOffBook(lines, c.body)))
        shown.push_back(Show(f.heading) + (f.level == Level::kSection ? " /section" : ""));
      EXPECT_EQ(shown, expected) << (di ? "第 chapters" : "numbered chapters");
    }
  }
  Options off;
  off.sections = false;
  std::vector<std::u16string> lines = {u"一、甲",
                                       u"二、乙",
                                       u"三、丙",
                                       u"1．反动的社会主义",
                                       u"2．保守的社会主义",
                                       u"3．空想的社会主义",
                                       u"四、丁"};
  const std::vector<std::u16string> book = SetOffBook(lines, indent);
  EXPECT_EQ(Scan(book).size(), 7u);
  EXPECT_EQ(Scan(book, false, off).size(), 4u);
}

// A book with no other scheme whose chapters are short lines between blank lines.
std::vector<std::u16string> StandaloneBook(std::size_t chapters) {
  // 万劫之地 begins with a numeral, as a heading may: a bare title all the same.
  const char16_t* const titles[] = {u"论荒原狼", u"不朽者",     u"魔剧院", u"镜中人", u"万劫之地",
                                    u"旧城",     u"为狂人而作", u"长夜",   u"归途",   u"冬夜的风"};
  std::vector<std::u16string> book;
  for (std::size_t c = 0; c < chapters; ++c) {
    book.insert(book.end(), {titles[c % 10], u""});
    for (int p = 0; p < 12; ++p) {
      book.insert(book.end(), {u"　　日子如流水，一天又过去了，我浑浑噩噩度过了一天。", u""});
    }
    book.insert(book.end(), {u"　　我读道：", u"", u"　　他说：“好。”", u""});
  }
  return book;
}

TEST(ExtendedSchemeTest, StandaloneTitlesThroughTheBook) {
  const std::vector<Found> found = Scan(StandaloneBook(10), true);
  ASSERT_EQ(found.size(), 10u);
  EXPECT_EQ(Show(found[0].heading), Show(u"论荒原狼"));
  EXPECT_EQ(found[9].level, Level::kChapter);
  // A few such lines are no scheme; a 第 book never asks for the whole book.
  EXPECT_TRUE(Scan(StandaloneBook(5), true).empty());
  std::vector<std::u16string> di = StandaloneBook(10);
  for (const char16_t* chapter : {u"第一章 起", u"第二章 承", u"第三章 转"}) {
    di.insert(di.begin(), {chapter, u""});
  }
  EXPECT_EQ(Scan(di).size(), 3u);
  // Once the book shows the scheme, a title with a blank line on one side counts too (set as the
  // book's titles are: flush, while the body is indented), and a last part that took 第 numbers
  // neither ends the scheme nor leaves a gap in it.
  std::vector<std::u16string> late = StandaloneBook(10);
  late.insert(late.begin() + 3, {u"　　他说：“好。”", u"白云之桥", u""});
  for (const char16_t* chapter : {u"第十一章 雪", u"第十二章 星"}) {
    const std::vector<std::u16string> body = StandaloneBook(1);
    late.insert(late.end(), {chapter, u""});
    late.insert(late.end(), body.begin() + 2, body.end());
  }
  const std::vector<Found> all = Scan(late, true);
  ASSERT_EQ(all.size(), 13u) << ::testing::PrintToString(Headings(all));
  EXPECT_EQ(Show(all[1].heading), Show(u"白云之桥"));
  // A site's mark before a bare title is left out of it.
  std::vector<std::u16string> marked = StandaloneBook(10);
  marked[0] = u"☆、论荒原狼";
  EXPECT_EQ(Show(Scan(marked, true)[0].heading), Show(u"论荒原狼"));
}

// A title split over chapters numbers its parts in brackets, which are then no punctuation of
// the title; a bracketed word is.
TEST(ExtendedSchemeTest, StandaloneTitlesNumberTheirParts) {
  const std::size_t linesEach = StandaloneBook(1).size();
  std::vector<std::u16string> book = StandaloneBook(10);
  const char16_t* const parts[] = {u"论荒原狼（一）", u"论荒原狼（二）", u"不朽者(1)",
                                   u"不朽者(2)",      u"魔剧院（上）",   u"魔剧院（下）",
                                   u"镜中人〔三〕",   u"旧城 (12)"};
  for (std::size_t c = 0; c < std::size(parts); ++c) book[c * linesEach] = parts[c];
  std::vector<std::string> expected;
  for (const char16_t* part : parts) expected.push_back(Show(part));
  expected.insert(expected.end(), {Show(u"归途"), Show(u"冬夜的风")});
  EXPECT_EQ(Headings(Scan(book, true)), expected);
  std::vector<std::string> withoutFifth = expected;
  withoutFifth.erase(withoutFifth.begin() + 4);
  for (const char16_t* notPart : {u"魔剧院（笑）", u"魔剧院（）", u"魔剧院上）"}) {
    std::vector<std::u16string> word = book;
    word[4 * linesEach] = notPart;
    EXPECT_EQ(Headings(Scan(word, true)), withoutFifth) << Show(notPart);
  }
}

// Short paragraphs without punctuation ("好吧") between blank lines, set like the body while the
// titles are not: paragraphs, whether few or so many that the titles and they together would be
// too dense for a scheme.
TEST(ExtendedSchemeTest, StandaloneTitlesSetUnlikeTheBody) {
  for (const int perChapter : {1, 3}) {
    std::vector<std::u16string> book = StandaloneBook(10);
    for (std::size_t i = book.size(); i-- > 0;) {
      if (book[i] != u"　　我读道：") continue;
      for (int k = 0; k < perChapter; ++k) book.insert(book.begin() + i, {u"　　好吧", u""});
    }
    const std::vector<Found> found = Scan(book, true);
    EXPECT_EQ(Headings(found), Headings(Scan(StandaloneBook(10), true))) << perChapter;
  }
}

// The same book of bare titles written as real files differ: without a blank line anywhere (its
// titles then stand among lines that end as prose does), or with blank lines before its titles
// only. A poem's short lines in such a book are no titles: they end without punctuation.
TEST(ExtendedSchemeTest, StandaloneTitlesWithoutBlankLines) {
  std::vector<std::u16string> poem = StandaloneBook(10);
  poem.insert(poem.begin() + 5, {u"　　床前明月光", u"　　疑是地上霜", u""});
  auto without = [](std::vector<std::u16string> book, bool beforeTitles) {
    std::vector<std::u16string> out;
    for (std::size_t i = 0; i < book.size(); ++i) {
      const bool titleNext = i + 1 < book.size() && !book[i + 1].empty() && book[i + 1][0] != u'　';
      if (book[i].empty() && !(beforeTitles && titleNext)) continue;
      out.push_back(book[i]);
    }
    return out;
  };
  for (const bool beforeTitles : {false, true}) {
    const std::vector<Found> found = Scan(without(StandaloneBook(10), beforeTitles), true);
    EXPECT_EQ(found.size(), 10u) << beforeTitles << ::testing::PrintToString(Headings(found));
    const std::vector<Found> withPoem = Scan(without(poem, beforeTitles), true);
    EXPECT_EQ(Headings(withPoem), Headings(found)) << beforeTitles;
  }
}

TEST(ExtendedLineSplitTest, FindsEachKindOfLineEnd) {
  for (std::size_t at : {0u, 1u, 7u, 8u, 15u, 16u, 33u, 40u}) {
    for (char16_t end : {u'\n', u'\r', u'\u2029'}) {
      std::u16string text(41, u'字');
      text[at] = end;
      EXPECT_EQ(FindLineEnd(text.data(), text.size()), at) << at;
      // A shorter view does not see past its end.
      EXPECT_EQ(FindLineEnd(text.data(), at), at) << at;
    }
  }
  const std::u16string none(20, u'\u000B');  // other controls are not line ends
  EXPECT_EQ(FindLineEnd(none.data(), none.size()), none.size());
}

TEST(ExtendedLineSplitTest, ForEachLineTakesEveryLineEnd) {
  auto lines = [](std::u16string_view text) {
    std::vector<std::string> shown;
    ForEachLine(text, [&](std::u16string_view line) { shown.push_back(Show(line)); });
    return shown;
  };
  EXPECT_EQ(lines(u"甲\r\n乙\r丙\n\n丁\u2029戊"), Shown({u"甲", u"乙", u"丙", u"", u"丁", u"戊"}));
  EXPECT_EQ(lines(u"甲\n"), Shown({u"甲"}));
  EXPECT_TRUE(lines(u"").empty());
  // A CR LF cut by the sixteen-unit step, and lines longer than a step.
  std::u16string text(15, u'字');
  text += u"\r\n";
  text += std::u16string(40, u'书');
  text += u"\r\n\r\n尾";
  const std::vector<std::string> found = lines(text);
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0], Show(std::u16string(15, u'字')));
  EXPECT_EQ(found[1], Show(std::u16string(40, u'书')));
  EXPECT_EQ(found[2], "");
  EXPECT_EQ(found[3], Show(u"尾"));
}

}  // namespace
}  // namespace fenmark::extended

// The words and marks the extended heading rules know, each written once. The line gate, the
// classifier and the prose guards are derived from these tables; adding a word or a mark is one
// line here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/parse/extended/heading_types.h"

namespace fenmark::extended::lexicon {

// Chinese numerals with their values: 0-9, or a multiplier as a negative power of ten (-1 十 …
// -4 万), or a tens digit with its ten in one (-20 廿, -30 卅). legacy: in the legacy rule's set.
struct Numeral {
  char16_t ch;
  std::int8_t value;
  bool legacy;
};
inline constexpr Numeral kNumerals[] = {
    {u'零', 0, true},   {u'〇', 0, false},  {u'○', 0, false},    {u'一', 1, true},
    {u'壹', 1, false},  {u'二', 2, true},   {u'两', 2, true},    {u'兩', 2, false},
    {u'贰', 2, false},  {u'貳', 2, false},  {u'三', 3, true},    {u'叁', 3, false},
    {u'參', 3, false},  {u'四', 4, true},   {u'肆', 4, false},   {u'五', 5, true},
    {u'伍', 5, false},  {u'六', 6, true},   {u'陆', 6, false},   {u'陸', 6, false},
    {u'七', 7, true},   {u'柒', 7, false},  {u'八', 8, true},    {u'捌', 8, false},
    {u'九', 9, true},   {u'玖', 9, false},  {u'十', -1, true},   {u'拾', -1, false},
    {u'百', -2, true},  {u'佰', -2, false}, {u'千', -3, true},   {u'仟', -3, false},
    {u'万', -4, false}, {u'萬', -4, false}, {u'廿', -20, false}, {u'卅', -30, false},
};

// The units after 第 and its numerals, with the level they give. legacy: in the legacy rule's
// set; the others are the wider units.
struct Unit {
  char16_t ch;
  Level level;
  bool legacy;
};
inline constexpr Unit kUnits[] = {
    {u'册', Level::kVolume, true},   {u'卷', Level::kVolume, true},
    {u'部', Level::kPart, true},     {u'季', Level::kPart, true},
    {u'集', Level::kChapter, true},  {u'章', Level::kChapter, true},
    {u'回', Level::kChapter, true},  {u'节', Level::kChapter, true},
    {u'冊', Level::kVolume, false},  {u'節', Level::kChapter, false},
    {u'幕', Level::kChapter, false}, {u'话', Level::kChapter, false},
    {u'話', Level::kChapter, false}, {u'篇', Level::kChapter, false},
};

// A book in halves or thirds: 上卷, 中部, 下篇 before a unit of kHalfUnits, or 卷上 after 卷.
inline constexpr std::u16string_view kHalves = u"上中下";
// The units a half names, with the level each gives: 上卷 上册 are volumes, 上部 上篇 上集 parts.
inline constexpr Unit kHalfUnits[] = {
    {u'卷', Level::kVolume, false}, {u'册', Level::kVolume, false}, {u'冊', Level::kVolume, false},
    {u'部', Level::kPart, false},   {u'篇', Level::kPart, false},   {u'集', Level::kPart, false},
};

// Two-character words that begin with a unit character: 第一节课, 第一部分, 第六回合 are prose.
inline constexpr std::u16string_view kUnitWords[] = {
    u"节课", u"节目", u"节日", u"节奏", u"节省", u"节约", u"节拍", u"节点", u"节车",
    u"节比", u"部分", u"部门", u"部队", u"部长", u"部落", u"部署", u"部位", u"部下",
    u"部赛", u"部件", u"回合", u"回来", u"回去", u"回事", u"回家", u"回到", u"回头",
    u"回答", u"回应", u"回复", u"回忆", u"回过", u"回国", u"集合", u"集团", u"集中",
    u"集体", u"集市", u"章节", u"章程", u"卷入", u"卷起", u"季度", u"季节", u"幕后",
    u"话题", u"话语", u"册子", u"篇幅", u"篇文", u"節課", u"節目", u"話題"};

// Particles that carry a sentence on after the unit, and 完 of 第一卷完.
inline constexpr std::u16string_view kParticles = u"的了完";

// Words that close a part when they are all its line holds after the unit (第一卷 完, 第一卷终,
// 第十章（完）), longest first where one word begins another.
inline constexpr std::u16string_view kEndWords[] = {u"完结", u"完結", u"完毕", u"完畢", u"结束",
                                                    u"結束", u"完",   u"终",   u"終"};

// Prologue and epilogue words, longest first where one word begins another (序章 before 序).
inline constexpr std::u16string_view kPrologueWords[] = {
    u"序章",   u"序言",   u"序幕",     u"序曲",     u"序",       u"楔子",    u"引子",
    u"引言",   u"前言",   u"番外",     u"台版番外", u"尾声",     u"尾聲",    u"后记",
    u"後記",   u"最终章", u"最終章",   u"终章",     u"終章",     u"大结局",  u"大結局",
    u"外传",   u"外傳",   u"附录",     u"附錄",     u"代序",     u"自序",    u"跋",
    u"后序",   u"後序",   u"出版说明", u"出版說明", u"出版前言", u"卷首语",  u"卷首語",
    u"译者序", u"譯者序", u"完本感言", u"完结感言", u"完結感言", u"上架感言"};

// Words of a site's lines of a book's details (状态:连载, 更新到:第106章, 最新章节 第3章): a 第 led
// by one names the latest chapter, not a heading.
inline constexpr std::u16string_view kBookDetailWords[] = {u"更新", u"最新", u"连载",
                                                           u"連載", u"状态", u"狀態"};

// Marks that may stand before a 第 as decoration (===第3章===, 5.第5章, 【第一章】, ☆、第一章,
// ●第一卷), besides the arabic digits.
inline constexpr std::u16string_view kDecorations = u"=-*~#.．、【】〖〗〔〕[]《》（）()＝—☆★●◆■";

// Marks a site sets before a bare title (☆、白云之桥); all are decorations too.
inline constexpr std::u16string_view kTitleMarks = u"☆★●◆■";

// Marks that may stand between a heading's number and its title: white space, colons, dashes,
// brackets and quotes.
inline constexpr std::u16string_view kTitleSeparators =
    u" \u3000\t\u00A0:：·-—(（【】〖〗〔〕[]《<〈「“.．…";

// What leads from a contents entry to its page number: 第一章 离别……………7, 序 .... 1.
inline constexpr std::u16string_view kLeaders = u"….．·•—-_ \u3000\t";

// White space a line may be indented with.
inline constexpr std::u16string_view kIndentSpaces = u" \u3000\t\u00A0";

// Marks that end or join clauses of a sentence; a title straight after a unit that holds one
// reads as prose.
inline constexpr std::u16string_view kClauseMarks = u"，。；、,;";
// The marks that end a sentence.
inline constexpr std::u16string_view kSentenceEnds = u"。！？!?";
// Quotes of speech: a lead before 第 that holds one is a sentence, as one with the marks above.
inline constexpr std::u16string_view kQuotes = u"“”\"";

// The marks after a heading's number, before its title: a dot or a comma after any number (1.失业,
// 一、青衫磊落险峰行), and after digits the marks of a number set apart (12|标题, 12：标题,
// 3-风起).
inline constexpr std::u16string_view kNumberDots = u".．";
inline constexpr std::u16string_view kNumberComma = u"、";
inline constexpr std::u16string_view kDigitMarks = u"|｜:：-—_";

// Brackets a number or a prologue word may stand in: 【12】, （一）, [番外].
inline constexpr std::u16string_view kOpenBrackets = u"【〖[［〔（(";
inline constexpr std::u16string_view kCloseBrackets = u"】〗]］〕）)";
static_assert(kOpenBrackets.size() == kCloseBrackets.size(), "each bracket has its pair");

// Ideographs a heading may begin with besides the numerals and the prologue words' first
// characters: 第, 正 (正文), 卷 (卷一).
inline constexpr std::u16string_view kOtherStarters = u"第正卷";

// Below the ideographs, the first characters of headings besides digits and decorations: C and
// P (Chapter, Part) and 〔.
inline constexpr std::u16string_view kLatinStarters = u"CcPp〔";

constexpr bool Contains(std::u16string_view set, char16_t ch) {
  for (char16_t c : set) {
    if (c == ch) return true;
  }
  return false;
}

}  // namespace fenmark::extended::lexicon

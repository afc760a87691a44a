// Headings put at every byte around the places where a scan cuts its reads, in every encoding,
// with every line end, through both entry points and both rule sets: each heading's offset,
// length and line exactly where the book put it, and the legacy rule's headings the same as the
// extended rules give for those lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fenmark.h"
#include "tests/placed_books.h"
#include "tests/test_support.h"

namespace fenmark::test {
namespace {

struct Scanned {
  int result = -99;
  fenmark_summary summary{};
  std::vector<ApiHeading> headings;
};

fenmark_options WithRules(fenmark_rules rules) { return {sizeof(fenmark_options), rules, 0}; }

Scanned ScanMemory(const std::string& bytes, fenmark_rules rules) {
  Scanned out;
  const fenmark_options options = WithRules(rules);
  out.result = fenmark_scan_memory(bytes.data(), bytes.size(), &options, KeepHeading, &out.headings,
                                   &out.summary);
  return out;
}

Scanned ScanFile(const std::string& path, fenmark_rules rules) {
  Scanned out;
  const fenmark_options options = WithRules(rules);
  out.result = fenmark_scan_file(path.c_str(), &options, KeepHeading, &out.headings, &out.summary);
  return out;
}

std::vector<ApiHeading> Expected(const PlacedBook& book) {
  std::vector<ApiHeading> headings;
  for (const BookHeading& h : book.headings) headings.push_back(h.heading);
  return headings;
}

// The same heading of the same line. The strings are left out: the legacy rule keeps a shared
// paragraph in the text, and after a lone CR it misses the volume heading that the extended rules
// give the chapters after it.
bool SameHeading(const ApiHeading& a, const ApiHeading& b) {
  return a.offset == b.offset && a.length == b.length && a.line == b.line && a.level == b.level;
}

bool Holds(const std::vector<ApiHeading>& headings, const ApiHeading& heading) {
  return std::any_of(headings.begin(), headings.end(),
                     [&](const ApiHeading& h) { return SameHeading(h, heading); });
}

void ExpectScanned(const Scanned& scanned, const PlacedBook& book, TextEncoding encoding) {
  EXPECT_EQ(scanned.result, FENMARK_OK);
  EXPECT_EQ(scanned.summary.encoding, Detected(encoding));
  EXPECT_EQ(scanned.summary.bytes, book.bytes.size());
  EXPECT_EQ(scanned.summary.headings, scanned.headings.size());
}

// One book through both entry points and both rule sets.
void CheckBook(const PlacedBook& book, TextEncoding encoding, const std::string& path) {
  WriteFile(path, book.bytes);
  const Scanned extended = ScanMemory(book.bytes, FENMARK_RULES_EXTENDED);
  ExpectScanned(extended, book, encoding);
  EXPECT_EQ(extended.headings, Expected(book));
  EXPECT_EQ(ScanFile(path, FENMARK_RULES_EXTENDED).headings, extended.headings);

  const Scanned legacy = ScanMemory(book.bytes, FENMARK_RULES_LEGACY);
  ExpectScanned(legacy, book, encoding);
  // What the legacy rule takes, the extended rules take with the same offset, length and line.
  for (const ApiHeading& h : legacy.headings) {
    EXPECT_TRUE(Holds(extended.headings, h)) << "legacy only: " << h;
  }
  for (const BookHeading& h : book.headings) {
    if (h.legacy) {
      EXPECT_TRUE(Holds(legacy.headings, h.heading)) << "legacy lost: " << h.heading;
    }
  }
  EXPECT_EQ(ScanFile(path, FENMARK_RULES_LEGACY).headings, legacy.headings);
}

// The book holds its placed headings where the plan asked, or the sweep would test other bytes.
void ExpectPlacedOnTargets(const PlacedBook& book, const BookPlan& plan) {
  const std::string lineEnd = EncodeText(LineEndText(plan.lineEnd), plan.encoding);
  const std::string indent = EncodeText(Indent(plan.kind), plan.encoding);
  std::vector<std::uint64_t> anchors;
  for (const BookHeading& h : book.headings) {
    if (!h.placed) continue;
    const std::uint64_t text = h.heading.offset;
    const std::uint64_t end = text + h.heading.length;
    if (!plan.endsInHeading || &h != &book.headings.back()) {
      EXPECT_EQ(book.bytes.compare(end, lineEnd.size(), lineEnd), 0) << h.heading;
    } else {
      EXPECT_EQ(end, book.bytes.size());
    }
    const std::uint64_t start = text - indent.size();
    EXPECT_EQ(book.bytes.compare(start, indent.size(), indent), 0) << h.heading;
    EXPECT_EQ(book.bytes.compare(start - lineEnd.size(), lineEnd.size(), lineEnd), 0) << h.heading;
    switch (plan.anchor) {
      case Anchor::kLineStart:
        anchors.push_back(start);
        break;
      case Anchor::kText:
        anchors.push_back(text);
        break;
      case Anchor::kLineEnd:
        anchors.push_back(end);
        break;
    }
  }
  EXPECT_EQ(anchors, plan.targets);
}

// Where the anchors fall around each boundary: every byte of -8..8 the encoding can reach. Under a
// sanitizer or valgrind, which run the sweep ten to fifty times slower, only the character each
// side of the boundary and the boundary itself; the plain build runs it all.
std::vector<int> Deltas(TextEncoding encoding) {
  const int unit = static_cast<int>(UnitBytes(encoding));
  if (MemoryIsInstrumented()) return {-unit, 0, unit};
  std::vector<int> deltas;
  for (int delta = -8; delta <= 8; delta += unit) deltas.push_back(delta);
  return deltas;
}

// Every book of a kind and anchor, with each line end and each delta; targets gives the plan's
// targets for a delta.
template <typename Targets>
void Sweep(TextEncoding encoding, HeadingKind kind, Anchor anchor, Targets&& targets,
           bool strayBytes = false, bool endsInHeading = false) {
  ScratchDir dir;
  const std::string path = dir.File("book.txt");
  for (const LineEnd end : kLineEnds) {
    if (!CanEnd(encoding, end)) continue;
    for (const int delta : Deltas(encoding)) {
      const BookPlan plan{kind, encoding, end, anchor, targets(delta), strayBytes, endsInHeading};
      SCOPED_TRACE(testing::Message() << Name(kind) << ", " << Name(anchor) << " at boundary "
                                      << (delta < 0 ? "" : "+") << delta << ", " << Name(end));
      const std::optional<PlacedBook> book = PlaceHeadings(plan);
      ASSERT_TRUE(book.has_value());
      ExpectPlacedOnTargets(*book, plan);
      CheckBook(*book, encoding, path);
      // One failing book tells the fault; thousands more would bury it.
      if (testing::Test::HasFailure()) return;
    }
  }
}

class PlacedHeadings : public testing::TestWithParam<TextEncoding> {};

// Each kind with each anchor, one heading at every read boundary of the book.
template <typename Kinds>
void SweepReadBoundaries(TextEncoding encoding, const Kinds& kinds, bool strayBytes) {
  const std::vector<std::uint64_t> boundaries = ReadBoundaries(encoding);
  for (const HeadingKind kind : kinds) {
    for (const Anchor anchor : kAnchors) {
      // Without indentation a line starts with its text.
      if (anchor == Anchor::kLineStart && Indent(kind).empty()) continue;
      Sweep(
          encoding, kind, anchor,
          [&](int delta) {
            std::vector<std::uint64_t> targets;
            for (const std::uint64_t boundary : boundaries) targets.push_back(boundary + delta);
            return targets;
          },
          strayBytes);
      if (testing::Test::HasFailure()) return;
    }
  }
}

TEST_P(PlacedHeadings, EachScanFindsEveryHeadingWhereTheBookPutIt) {
  SweepReadBoundaries(GetParam(), kHeadingKinds, false);
}

// Stray bytes in the body are counted by the bytes they were decoded from: the offsets after
// them stay exact, in lines held from one block to the next too.
class StrayBytes : public testing::TestWithParam<TextEncoding> {};

TEST_P(StrayBytes, KeepOffsetsExact) {
  // An indented heading starts after units of its line; a shared line ends after more of them.
  constexpr HeadingKind kinds[] = {HeadingKind::kIndented, HeadingKind::kSharedLine};
  SweepReadBoundaries(GetParam(), kinds, true);
}

// A book that ends in a heading line with no line end, its size around a block's end or the
// encoding sample's end: the last heading runs to the book's end.
TEST_P(PlacedHeadings, ABookEndingInAHeading) {
  const std::vector<std::uint64_t> boundaries = ReadBoundaries(GetParam());
  for (const HeadingKind kind : {HeadingKind::kChapter, HeadingKind::kIndented,
                                 HeadingKind::kNumbered, HeadingKind::kSharedLine}) {
    for (const std::uint64_t boundary : {boundaries[0], boundaries[2]}) {
      Sweep(
          GetParam(), kind, Anchor::kLineEnd,
          [&](int delta) { return std::vector<std::uint64_t>{boundary + delta}; }, false, true);
      if (HasFailure()) return;
    }
  }
}

// A heading line longer than two blocks: cut by the first block's end at its 第, or ending at the
// encoding sample's end. Its length reaches the line end blocks later.
TEST_P(PlacedHeadings, AHeadingLineLongerThanABlock) {
  const std::vector<std::uint64_t> boundaries = ReadBoundaries(GetParam());
  Sweep(GetParam(), HeadingKind::kLongLine, Anchor::kText, [&](int delta) {
    return std::vector<std::uint64_t>{boundaries[0] + delta, boundaries[2] + delta};
  });
  Sweep(GetParam(), HeadingKind::kLongLine, Anchor::kLineEnd,
        [&](int delta) { return std::vector<std::uint64_t>{boundaries[2] + delta}; });
}

// Headings just before and after the end of the part of the book the scheme is decided from, and
// of the head the second pass reads from memory: a numbered book's scheme holds on past it.
TEST_P(PlacedHeadings, AroundTheEndOfTheSchemeSample) {
  const std::vector<std::uint64_t> boundaries = SampleBoundaries(GetParam());
  Sweep(GetParam(), HeadingKind::kNumbered, Anchor::kText, [&](int delta) {
    return std::vector<std::uint64_t>{boundaries[0] + delta, boundaries[1] + delta};
  });
}

std::string EncodingName(const testing::TestParamInfo<TextEncoding>& param) {
  return Name(param.param);
}

INSTANTIATE_TEST_SUITE_P(Encodings, PlacedHeadings, testing::ValuesIn(kTextEncodings),
                         EncodingName);
INSTANTIATE_TEST_SUITE_P(Encodings, StrayBytes,
                         testing::Values(TextEncoding::kUtf8Bom, TextEncoding::kGbk,
                                         TextEncoding::kBig5),
                         EncodingName);

}  // namespace
}  // namespace fenmark::test

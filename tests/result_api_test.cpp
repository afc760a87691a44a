// The scans that return every heading at once, and the rules chosen when none are named.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "fenmark.h"
#include "tests/test_support.h"

namespace fenmark::test {
namespace {

// A TAB heading whose words after the TAB are a sentence (夜雨，客栈) ends at the TAB under the
// extended rules only.
const std::string kBook =
    "第一卷 风起长安\n\n第一章 初到长安\r\n"
    "　　长安城的早晨很安静，街上的行人还不多，卖早点的小贩已经支起了摊子。\n"
    "  第二章\t夜雨，客栈\n"
    "　　夜里下起了雨，客栈的灯一盏一盏地灭了，只有楼下还传来说话的声音。\n";

// Walks the array as raw bytes and moves on by the heading_size the result reports, not by
// sizeof(fenmark_heading). The loop therefore depends only on the stride and count that the
// library wrote into the result.
std::vector<ApiHeading> Headings(const fenmark_result& result) {
  std::vector<ApiHeading> out;
  const auto* at = reinterpret_cast<const unsigned char*>(result.headings);
  for (std::uint64_t i = 0; i < result.summary.headings; ++i, at += result.heading_size) {
    KeepHeading(reinterpret_cast<const fenmark_heading*>(at), &out);
  }
  return out;
}

// Gives the reference list the other tests compare with. It uses EXPECT because ASSERT only works
// in a function returning void, so a failed scan is reported and the headings gathered so far are
// still returned.
std::vector<ApiHeading> ByCallback(const std::string& bytes, const fenmark_options* options) {
  std::vector<ApiHeading> got;
  EXPECT_EQ(fenmark_scan_memory(bytes.data(), bytes.size(), options, KeepHeading, &got, nullptr),
            FENMARK_OK);
  return got;
}

TEST(DefaultRules, NullAndZeroOptionsAreTheExtendedRules) {
  const fenmark_options extended = RulesOptions(FENMARK_RULES_EXTENDED);
  const fenmark_options legacy = RulesOptions(FENMARK_RULES_LEGACY);
  // Every field but size is zero, so the rules field holds whatever value zero stands for, and
  // that must act like the extended rules.
  fenmark_options zero{};
  zero.size = sizeof zero;
  const std::vector<ApiHeading> want = ByCallback(kBook, &extended);
  // The two rule sets must disagree on this book. If they gave the same headings, the checks below
  // would pass whichever set was the default.
  ASSERT_NE(want, ByCallback(kBook, &legacy));
  EXPECT_EQ(ByCallback(kBook, nullptr), want);
  EXPECT_EQ(ByCallback(kBook, &zero), want);
}

// Each book of the corpus, both rules, from memory and from its file: the same headings and
// summary as the callback gives.
TEST(ScanAll, GivesWhatTheCallbackGives) {
  for (const auto& entry : std::filesystem::directory_iterator(FENMARK_TEST_DATA "/corpus")) {
    const std::string path = entry.path().string();
    const std::string bytes = ReadFile(path);
    for (const fenmark_rules rules : {FENMARK_RULES_EXTENDED, FENMARK_RULES_LEGACY}) {
      SCOPED_TRACE(path + (rules == FENMARK_RULES_LEGACY ? " legacy" : " extended"));
      const fenmark_options options = RulesOptions(rules);
      std::vector<ApiHeading> want;
      fenmark_summary summary{};
      // The callback scan of the file sets the expected headings and summary. It is an ASSERT
      // because nothing after it has meaning without them.
      ASSERT_EQ(fenmark_scan_file(path.c_str(), &options, KeepHeading, &want, &summary),
                FENMARK_OK);

      fenmark_result* fromFile = nullptr;
      fenmark_result* fromMemory = nullptr;
      ASSERT_EQ(fenmark_scan_file_all(path.c_str(), &options, &fromFile), FENMARK_OK);
      ASSERT_EQ(fenmark_scan_memory_all(bytes.data(), bytes.size(), &options, &fromMemory),
                FENMARK_OK);
      // Both results are alive here and are compared before either is freed, since Headings reads
      // straight from the result's own array.
      for (const fenmark_result* result : {fromFile, fromMemory}) {
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->size, sizeof(fenmark_result));
        EXPECT_EQ(result->heading_size, sizeof(fenmark_heading));
        EXPECT_EQ(result->summary.encoding, summary.encoding);
        EXPECT_EQ(result->summary.bytes, summary.bytes);
        EXPECT_EQ(Headings(*result), want);
      }
      fenmark_result_free(fromFile);
      fenmark_result_free(fromMemory);
    }
  }
}

TEST(ScanAll, FailuresLeaveNoResult) {
  ScratchDir dir;
  fenmark_options bad = RulesOptions(FENMARK_RULES_EXTENDED);
  // Two bytes cannot hold the options struct, so the call has to refuse it with
  // FENMARK_E_ARGUMENT.
  bad.size = 2;
  const std::string missing = dir.File("missing.txt");
  struct Case {
    const char* name;
    // The lambdas below capture nothing, which is what lets them convert to this plain function
    // pointer.
    int (*scan)(fenmark_result**, const std::string&, const fenmark_options*);
    const fenmark_options* options;
    int expected;
  };
  const auto file = [](fenmark_result** r, const std::string& p, const fenmark_options* o) {
    return fenmark_scan_file_all(p.c_str(), o, r);
  };
  const auto nullPath = [](fenmark_result** r, const std::string&, const fenmark_options* o) {
    return fenmark_scan_file_all(nullptr, o, r);
  };
  // The count is 5 and not 0, so the null pointer claims bytes that are not there.
  const auto nullData = [](fenmark_result** r, const std::string&, const fenmark_options* o) {
    return fenmark_scan_memory_all(nullptr, 5, o, r);
  };
  for (const Case& c : {Case{"missing file", file, nullptr, FENMARK_E_OPEN},
                        Case{"directory", file, nullptr, FENMARK_E_OPEN},
                        Case{"bad options", file, &bad, FENMARK_E_ARGUMENT},
                        Case{"null path", nullPath, nullptr, FENMARK_E_ARGUMENT},
                        Case{"null data", nullData, nullptr, FENMARK_E_ARGUMENT}}) {
    SCOPED_TRACE(c.name);
    // Only the directory case gets a path that exists. The null path and null data cases ignore
    // this argument.
    const std::string path = std::string(c.name) == "directory" ? dir.path() : missing;
    fenmark_result* result = reinterpret_cast<fenmark_result*>(&bad);  // must be overwritten
    EXPECT_EQ(c.scan(&result, path, c.options), c.expected);
    EXPECT_EQ(result, nullptr);
  }
  // The book itself is good, so the null result pointer is the only reason left to fail.
  EXPECT_EQ(fenmark_scan_memory_all(kBook.data(), kBook.size(), nullptr, nullptr),
            FENMARK_E_ARGUMENT);
  fenmark_result_free(nullptr);
}

TEST(ScanAll, ABookWithoutHeadingsGivesAnEmptyResult) {
  // An empty std::string still has a non-null data(), so the first case is an empty book and not
  // the null data refused above.
  for (const std::string& bytes : {std::string(), std::string("只是一段话，没有章节。\n")}) {
    fenmark_result* result = nullptr;
    ASSERT_EQ(fenmark_scan_memory_all(bytes.data(), bytes.size(), nullptr, &result), FENMARK_OK);
    // Finding no headings is a success: the caller gets a real result with a count of zero and
    // must still free it.
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->summary.headings, 0u);
    EXPECT_EQ(result->summary.bytes, bytes.size());
    fenmark_result_free(result);
  }
}

}  // namespace
}  // namespace fenmark::test

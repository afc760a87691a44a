// Runs the extended heading rules over one whole book and prints its headings as JSON,
// [{"offset": N, "title": "..."}], offsets in bytes of the file. For measuring the rules on real
// books; the library's pipeline feeds the same rules block by block.
//
//   rules_harness [--enc gbk|big5|utf-8|utf-16le | --manifest MANIFEST.tsv] [--off RULE,...]
//                 [--forms] [--scheme] [--guards] [--bench N] BOOK
//
// --off switches rules off by name (indent, wide, guards, decorations, prologue, numbered,
// shared, standalone, spacing, contents, late, sections) to measure each one's gain; --forms adds
// each heading's shape to its entry;
// --scheme prints the shapes the book's scheme takes (to stderr); --guards prints, instead of the
// headings, the lines a named guard turned away, with the guard; --bench N times N scans of the
// decoded book against the legacy 第 scan and prints the figures instead.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/codecs/codepages.h"
#include "core/parse/extended/classify.h"
#include "core/parse/extended/line_shape.h"
#include "core/parse/extended/line_split.h"
#include "core/parse/extended/rules.h"
#include "core/parse/heading_parser.h"
#include "core/parse/heading_state.h"
#include "core/text/unicode.h"

namespace {

using fenmark::extended::Form;
using fenmark::extended::Line;
using fenmark::extended::Options;

struct BookLine {
  std::u16string_view text;
  std::size_t byteStart;   // of the line in the file
  std::size_t firstUnit;   // of the line in the decoded text, for the byte walk
  std::size_t sourceLine;  // index into the byte lines (multibyte books)
};

struct Book {
  unsigned codePage = 0;  // 0: UTF-16LE
  std::string bytes;
  std::size_t bomBytes = 0;
  std::u16string text;                                        // the whole book, decoded
  std::vector<std::pair<std::size_t, std::size_t>> rawLines;  // byte range per decoded line run
  std::vector<BookLine> lines;
};

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  fenmark::AppendUtf8(text, out);
  return out;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

bool IsByteLineEnd(char c) { return c == '\n' || c == '\r'; }

// Multibyte books are split into lines on their bytes (LF and CR are never part of a GBK, Big5 or
// UTF-8 character) and each line decoded on its own, so every line keeps its byte start; a
// U+2029 inside a decoded line splits it further.
void DecodeBook(Book& book) {
  const std::string& b = book.bytes;
  if (book.codePage == 0) {
    const std::size_t units = (b.size() - book.bomBytes) / 2;
    book.text.resize(units);
    std::memcpy(book.text.data(), b.data() + book.bomBytes, units * 2);
    std::size_t start = 0;
    while (start <= units) {
      const std::size_t end =
          start + fenmark::extended::FindLineEnd(book.text.data() + start, units - start);
      book.lines.push_back({std::u16string_view(book.text).substr(start, end - start),
                            book.bomBytes + 2 * start, start, 0});
      if (end == units) break;
      start = end + 1;
      if (book.text[end] == u'\r' && start < units && book.text[start] == u'\n') ++start;
    }
    return;
  }
  std::vector<std::size_t> unitStarts;
  std::size_t start = book.bomBytes;
  while (start <= b.size()) {
    std::size_t end = start;
    while (end < b.size() && !IsByteLineEnd(b[end])) ++end;
    const int length = static_cast<int>(end - start);
    const std::size_t at = book.text.size();
    if (length > 0) {
      const int units =
          fenmark::codepages::DecodeMultiByte(book.codePage, b.data() + start, length, nullptr, 0);
      book.text.resize(at + static_cast<std::size_t>(units));
      fenmark::codepages::DecodeMultiByte(book.codePage, b.data() + start, length,
                                          book.text.data() + at, units);
    }
    book.rawLines.push_back({start, end});
    unitStarts.push_back(at);
    book.text.push_back(u'\n');  // kept so the decoded text reads as the book for --bench
    if (end == b.size()) break;
    start = end + 1;
    if (b[end] == '\r' && start < b.size() && b[start] == '\n') ++start;
  }
  const std::u16string_view all(book.text);
  for (std::size_t i = 0; i < unitStarts.size(); ++i) {
    const std::size_t lineEnd = all.find(u'\n', unitStarts[i]);
    std::size_t from = unitStarts[i];
    while (true) {
      std::size_t cut = all.substr(0, lineEnd).find(u'\u2029', from);
      if (cut == std::u16string_view::npos) cut = lineEnd;
      book.lines.push_back(
          {all.substr(from, cut - from), book.rawLines[i].first, unitStarts[i], i});
      if (cut == lineEnd) break;
      from = cut + 1;
    }
  }
}

// The byte offset of unit index `unit` of the decoded text inside line `line`.
std::size_t ByteOffset(const Book& book, const BookLine& line, std::size_t unit) {
  if (book.codePage == 0) return book.bomBytes + 2 * unit;
  const auto [start, end] = book.rawLines[line.sourceLine];
  const std::size_t wanted = unit - line.firstUnit;
  for (std::size_t k = 0; k <= end - start; ++k) {
    if (k > 0 &&
        fenmark::codepages::EndsInsideCharacter(book.codePage, book.bytes.data() + start, k))
      continue;
    const std::size_t units =
        k == 0 ? 0
               : static_cast<std::size_t>(fenmark::codepages::DecodeMultiByte(
                     book.codePage, book.bytes.data() + start, static_cast<int>(k), nullptr, 0));
    if (units >= wanted) return start + k;
  }
  return end;
}

Line LineAt(const std::vector<BookLine>& lines, std::size_t i) {
  auto cut = [](std::u16string_view t) { return t.substr(0, fenmark::extended::kMaxLineUnits); };
  return Line{cut(lines[i].text), i > 0 ? cut(lines[i - 1].text) : std::u16string_view(),
              i + 1 < lines.size() ? cut(lines[i + 1].text) : std::u16string_view()};
}

const char* FormName(Form form) { return fenmark::extended::ShapeOf(form).name; }

std::size_t RunRules(const Book& book, const Options& options, bool print, bool forms,
                     bool showScheme, bool guards) {
  fenmark::extended::Rules rules(options);
  const auto& lines = book.lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].byteStart >= fenmark::extended::kSchemeSampleBytes) break;
    rules.Observe(LineAt(lines, i));
  }
  const bool whole = rules.WantsWholeBook();
  if (whole) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].byteStart >= fenmark::extended::kSchemeSampleBytes)
        rules.Observe(LineAt(lines, i));
    }
  }
  rules.Decide();
  if (showScheme) {
    std::cerr << "scheme:";
    for (std::size_t f = 0; f < static_cast<std::size_t>(Form::kCount); ++f) {
      if (rules.scheme().forms[f]) std::cerr << " " << FormName(static_cast<Form>(f));
    }
    for (const std::u16string& stem : rules.scheme().stems) std::cerr << " stem " << ToUtf8(stem);
    std::cerr << "\n";
  }
  std::size_t found = 0;
  bool first = true;
  if (print) std::cout << "[";
  // Headings in book order, those after a pending line held until its verdict.
  fenmark::extended::HeldHeadings<std::string> held;
  auto emit = [&](const std::string& entry) {
    ++found;
    if (print) std::cout << (first ? "" : ",\n") << entry;
    first = false;
    return true;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line line = LineAt(lines, i);
    const std::optional<fenmark::extended::Match> match = rules.Next(line);
    if (guards) {
      // The lines turned away by a named guard instead of the headings.
      if (match || rules.rejected() == fenmark::extended::Guard::kNone ||
          fenmark::extended::SkipIndent(line.text) == line.text.size())
        continue;
      const std::size_t unit = static_cast<std::size_t>(line.text.data() - book.text.data()) +
                               fenmark::extended::SkipIndent(line.text);
      std::cout << (first ? "" : ",\n") << "{\"offset\": " << ByteOffset(book, lines[i], unit)
                << ", \"title\": " << JsonString(ToUtf8(line.text.substr(0, 80)))
                << ", \"guard\": \""
                << fenmark::extended::kGuardNames[static_cast<std::size_t>(rules.rejected())]
                << "\"}";
      first = false;
      continue;
    }
    if (!match) continue;
    if (!print) {
      held.Take(rules, match->pending, std::string(), emit);
      continue;
    }
    std::u16string title(line.text.substr(match->begin, match->end - match->begin));
    for (char16_t& ch : title) {
      if (ch == u'\t') ch = u' ';
    }
    const std::size_t unit =
        static_cast<std::size_t>(line.text.data() - book.text.data()) + match->begin;
    std::ostringstream entry;
    entry << "{\"offset\": " << ByteOffset(book, lines[i], unit)
          << ", \"title\": " << JsonString(ToUtf8(title));
    if (forms) {
      const auto candidate = fenmark::extended::ClassifyLine(line.text, options, true);
      entry << ", \"form\": \"" << FormName(candidate.form)
            << "\", \"level\": " << static_cast<int>(match->level);
    }
    entry << "}";
    held.Take(rules, match->pending, entry.str(), emit);
  }
  held.Finish(rules, emit);
  if (print) std::cout << "]\n" << (whole ? "" : "");
  if (whole) std::cerr << "note: the scheme asked for the whole book\n";
  return found;
}

// The legacy scan over the decoded book: every 第, judged where it stands.
std::size_t RunLegacy(const std::u16string& text) {
  std::size_t found = 0;
  fenmark::LineEndHint hint;
  fenmark::HeadingState state;
  fenmark::ParsedHeading parsed;
  const std::u16string_view view(text);
  std::size_t pos = fenmark::FindCodeUnit(view.data(), view.size(), u'第');
  while (pos < view.size()) {
    std::size_t length = 1;
    if (fenmark::ParseChapterHeading(view, pos, state, &parsed, &hint)) {
      ++found;
      length = parsed.length;
    }
    const std::size_t next = pos + length;
    pos = next + fenmark::FindCodeUnit(view.data() + next, view.size() - next, u'第');
  }
  return found;
}

// The extended scan as the pipeline would run it on decoded text: split lines, two passes.
// Each line with the one before and after it, one line behind the split.
template <typename Visit>
void ForEachLineInContext(std::u16string_view text, Visit&& visit) {
  auto cut = [](std::u16string_view t) { return t.substr(0, fenmark::extended::kMaxLineUnits); };
  std::u16string_view before, current;
  bool have = false;
  fenmark::extended::ForEachLine(text, [&](std::u16string_view line) {
    if (have) visit(Line{cut(current), cut(before), cut(line)});
    before = current;
    current = line;
    have = true;
  });
  if (have) visit(Line{cut(current), cut(before), {}});
}

// The extended scan as the pipeline would run it on decoded text: split lines, two passes.
std::size_t RunExtended(const std::u16string& text, const Options& options) {
  fenmark::extended::Rules rules(options);
  const std::u16string_view all(text);
  const std::size_t sampleUnits = fenmark::extended::kSchemeSampleBytes / 2;
  ForEachLineInContext(all.substr(0, sampleUnits), [&](const Line& line) { rules.Observe(line); });
  rules.Decide();
  std::size_t found = 0;
  ForEachLineInContext(all, [&](const Line& line) { found += rules.Next(line) ? 1 : 0; });
  return found;
}

template <typename F>
double BestSeconds(int runs, F&& run) {
  double best = 1e9;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return best;
}

bool ReadManifest(const std::string& manifest, const std::string& path, std::string& enc) {
  std::ifstream in(manifest);
  const std::string base = path.substr(path.find_last_of('/') + 1);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string file, encoding;
    if (std::getline(fields, file, '\t') && std::getline(fields, encoding, '\t') && file == base) {
      enc = encoding;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string enc, manifest, path, off;
  bool forms = false;
  bool showScheme = false;
  bool guards = false;
  int bench = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--enc" && i + 1 < argc) {
      enc = argv[++i];
    } else if (arg == "--manifest" && i + 1 < argc) {
      manifest = argv[++i];
    } else if (arg == "--off" && i + 1 < argc) {
      off = argv[++i];
    } else if (arg == "--bench" && i + 1 < argc) {
      bench = std::stoi(argv[++i]);
    } else if (arg == "--forms") {
      forms = true;
    } else if (arg == "--scheme") {
      showScheme = true;
    } else if (arg == "--guards") {
      guards = true;
    } else {
      path = arg;
    }
  }
  if (path.empty() || (enc.empty() && (manifest.empty() || !ReadManifest(manifest, path, enc)))) {
    std::cerr << "usage: rules_harness (--enc ENC | --manifest MANIFEST.tsv) [--off RULES] "
                 "[--forms] [--scheme] [--guards] [--bench N] BOOK\n";
    return 2;
  }
  Options options;
  std::istringstream offs(off);
  static const std::pair<const char*, bool Options::*> kRules[] = {
      {"indent", &Options::indent},      {"wide", &Options::wideNumerals},
      {"guards", &Options::proseGuards}, {"decorations", &Options::decorations},
      {"prologue", &Options::prologue},  {"numbered", &Options::numbered},
      {"shared", &Options::sharedLine},  {"standalone", &Options::standalone},
      {"spacing", &Options::spacing},    {"contents", &Options::frontContents},
      {"late", &Options::lateSchemes},   {"sections", &Options::sections}};
  for (std::string name; std::getline(offs, name, ',');) {
    const auto* rule = std::find_if(std::begin(kRules), std::end(kRules),
                                    [&](const auto& r) { return name == r.first; });
    if (rule == std::end(kRules)) {
      std::cerr << "unknown rule " << name << "\n";
      return 2;
    }
    options.*(rule->second) = false;
  }

  Book book;
  std::ifstream in(path, std::ios::binary);
  book.bytes.assign(std::istreambuf_iterator<char>(in), {});
  const auto& b = book.bytes;
  if (enc.rfind("utf-16", 0) == 0) {
    book.codePage = 0;
    if (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF &&
        static_cast<unsigned char>(b[1]) == 0xFE)
      book.bomBytes = 2;
  } else if (enc.rfind("utf-8", 0) == 0) {
    book.codePage = 65001;
    if (b.compare(0, 3, "\xEF\xBB\xBF") == 0) book.bomBytes = 3;
  } else if (enc == "gbk") {
    book.codePage = 936;
  } else if (enc == "big5") {
    book.codePage = 950;
  } else {
    std::cerr << "unknown encoding " << enc << "\n";
    return 2;
  }
  DecodeBook(book);

  if (std::getenv("RULES_PROFILE") != nullptr) {  // the extended scan alone, for a profiler
    std::size_t found = 0;
    for (int r = 0; r < bench; ++r) found += RunExtended(book.text, options);
    return found == 0 ? 1 : 0;
  }
  if (bench > 0) {
    std::size_t legacyFound = 0, extendedFound = 0;
    const double legacy = BestSeconds(bench, [&] { legacyFound = RunLegacy(book.text); });
    const double extended =
        BestSeconds(bench, [&] { extendedFound = RunExtended(book.text, options); });
    std::size_t splitLines = 0;
    const double split = BestSeconds(bench, [&] {
      splitLines = 0;
      fenmark::extended::ForEachLine(book.text, [&](std::u16string_view) { ++splitLines; });
    });
    // The rules alone, over lines split beforehand.
    std::vector<std::u16string_view> views;
    for (const BookLine& line : book.lines)
      views.push_back(line.text.substr(0, fenmark::extended::kMaxLineUnits));
    std::size_t judged = 0;
    const double rulesOnly = BestSeconds(bench, [&] {
      fenmark::extended::Rules rules(options);
      for (const BookLine& line : book.lines) {
        if (line.byteStart >= fenmark::extended::kSchemeSampleBytes) break;
        rules.Observe(Line{line.text, {}, {}});
      }
      rules.Decide();
      judged = 0;
      for (std::u16string_view view : views) judged += rules.Next(Line{view, {}, {}}) ? 1 : 0;
    });
    std::fprintf(stderr, "split alone %.3f ms/MB, %zu lines; rules alone %.1f ns/line\n",
                 1e3 * split / (static_cast<double>(book.bytes.size()) / 1e6), splitLines,
                 1e9 * rulesOnly / static_cast<double>(views.size()));
    // The decoding every scan runs on, for the ratio of whole passes.
    std::u16string decoded(book.text.size() + 16, u'\0');
    const double decode = BestSeconds(bench, [&] {
      if (book.codePage == 0) {
        std::memcpy(decoded.data(), b.data() + book.bomBytes, b.size() - book.bomBytes);
      } else {
        fenmark::codepages::DecodeMultiByte(book.codePage, b.data() + book.bomBytes,
                                            static_cast<int>(b.size() - book.bomBytes),
                                            decoded.data(), static_cast<int>(decoded.size()));
      }
    });
    const double mb = static_cast<double>(book.bytes.size()) / 1e6;
    std::printf(
        "%-22s %5.2f MB  decode %.3f  legacy scan %.3f (%zu)  extended scan %.3f (%zu) ms/MB  "
        "scan ratio %.1f  decode+scan ratio %.2f\n",
        path.substr(path.find_last_of('/') + 1).c_str(), mb, 1e3 * decode / mb, 1e3 * legacy / mb,
        legacyFound, 1e3 * extended / mb, extendedFound, extended / legacy,
        (decode + extended) / (decode + legacy));
    return 0;
  }
  RunRules(book, options, true, forms, showScheme, guards);
  return 0;
}

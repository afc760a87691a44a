// The EPUB writer and its chapter plan for JavaScript: toEpub() and the reader page's chapters
// come from the same code as the tool's --epub.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/read/byte_source.h"
#include "epub/book_plan.h"
#include "epub/chapter_xhtml.h"
#include "epub/package_docs.h"
#include "fenmark.h"

namespace {

std::string output;  // the last call's EPUB bytes or plan

int Append(const void* data, size_t size, void*) {
  output.append(static_cast<const char*>(data), size);
  return 0;
}

class OutputSink final : public fenmark::epub::ByteSink {
 public:
  bool Write(const void* data, std::size_t size) override {
    Append(data, size, nullptr);
    return true;
  }
};

fenmark_options Options(int rules) {
  fenmark_options options{};
  options.size = sizeof options;
  options.rules = static_cast<fenmark_rules>(rules);
  return options;
}

void Json(std::string& out, const std::string& utf8) {
  out += '"';
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int fm_epub(const void* data, std::uint32_t size, const char* name,
                                 int rules) {
  output.clear();
  const fenmark_options options = Options(rules);
  return fenmark_epub_memory(data, size, name, &options, Append, nullptr);
}

// The chapters the EPUB would have, as JSON: {title, language, numberedParts, chapters:
// [{start, end, level, depth, label}]}, level -1 for front matter and numbered parts, depth the
// entry's nesting in the EPUB's navigation.
EMSCRIPTEN_KEEPALIVE int fm_plan(const void* data, std::uint32_t size, const char* name,
                                 int rules) {
  output.clear();
  const fenmark_options options = Options(rules);
  std::vector<fenmark::epub::ScannedHeading> headings;
  int result =
      fenmark_scan_memory(data, size, &options, fenmark::epub::CollectHeading, &headings, nullptr);
  if (result != FENMARK_OK) return result;
  fenmark::MemorySource book(data, size);
  fenmark::epub::BookPlan plan;
  result = fenmark::epub::PlanBook(book, headings, name, &plan);
  if (result != FENMARK_OK) return result;
  output = "{\"title\":";
  Json(output, plan.facts.title);
  output += ",\"language\":\"" + plan.facts.language + "\",\"numberedParts\":";
  output += plan.numberedParts ? "true" : "false";
  output += ",\"chapters\":[";
  const std::vector<int> depths = fenmark::epub::NavigationDepths(plan.chapters);
  for (std::size_t k = 0; k < plan.chapters.size(); ++k) {
    const fenmark::epub::Chapter& c = plan.chapters[k];
    output += k > 0 ? ",{\"start\":" : "{\"start\":";
    output += std::to_string(c.start) + ",\"end\":" + std::to_string(c.end) +
              ",\"level\":" + std::to_string(c.level) + ",\"depth\":" + std::to_string(depths[k]) +
              ",\"label\":";
    Json(output, c.label);
    output += '}';
  }
  output += "]}";
  return FENMARK_OK;
}

// One chapter's XHTML document as the EPUB has it, from the size bytes of a chapter of fm_plan
// in the book's encoding: the reader page shows the same text.
EMSCRIPTEN_KEEPALIVE int fm_chapter(const void* data, std::uint32_t size, int encoding, int level,
                                    const char* label) {
  output.clear();
  fenmark::MemorySource book(data, size);
  fenmark::epub::Chapter chapter;
  chapter.end = size;
  chapter.level = level;
  chapter.label = label;
  if (level != fenmark::epub::kNoLevel) chapter.heading = fenmark::epub::Utf16(chapter.label);
  OutputSink sink;
  const auto codec = fenmark::api::CodecOf(static_cast<fenmark_encoding>(encoding));
  return fenmark::epub::WriteChapter(book, codec, chapter, "zh", sink) ==
                 fenmark::epub::WriteResult::kDone
             ? FENMARK_OK
             : FENMARK_E_READ;
}

EMSCRIPTEN_KEEPALIVE const char* fm_output() { return output.data(); }
EMSCRIPTEN_KEEPALIVE std::uint32_t fm_output_size() {
  return static_cast<std::uint32_t>(output.size());
}
EMSCRIPTEN_KEEPALIVE void fm_output_release() { std::string().swap(output); }

}  // extern "C"

/*
 * Builds the EPUB's two tables of contents, the EPUB 3 navigation document and the EPUB 2 NCX,
 * from one flat chapter list. NavigationDepths turns heading levels into depths, and WalkTree
 * turns the depths into balanced calls that open and close entries and lists. Both documents pass
 * WalkTree callbacks that append their own markup to a string, so their nesting agrees. Titles and
 * labels are escaped on the way, while file names and the language go in as they are and must
 * already be valid attribute text.
 */
#include <algorithm>

#include "epub/package_docs.h"
#include "epub/xml_out.h"

namespace fenmark::epub {
namespace {

// Without a label the entry shows its place among all chapters, counted from 1: index 4 gives "5".
std::string Label(const Chapter& chapter, std::size_t index) {
  return chapter.label.empty() ? std::to_string(index + 1) : Escaped(chapter.label);
}

// Writes the entries as a tree: open(k) starts entry k, close() ends one, down() and up() enter
// and leave a nested list.
template <typename Open, typename Close, typename Down, typename Up>
void WalkTree(const std::vector<Chapter>& chapters, Open open, Close close, Down down, Up up) {
  const std::vector<int> depths = NavigationDepths(chapters);
  int depth = 0;
  for (std::size_t k = 0; k < chapters.size(); ++k) {
    // One down() is enough, because a depth exceeds the one before it by at most 1. Depths 0, 1,
    // 1, 0 give open, down, open, close, open, close, up, close, open, close.
    if (k > 0 && depths[k] > depth) {
      down();
    } else if (k > 0) {
      // The previous entry ends first; then each level left behind ends its list and the parent
      // entry that held it.
      close();
      for (; depth > depths[k]; --depth) {
        up();
        close();
      }
    }
    depth = depths[k];
    open(k);
  }
  // The last entry is still open here, and so are its ancestors, which the loop below closes.
  if (!chapters.empty()) close();
  for (; depth > 0; --depth) {
    up();
    close();
  }
}

}  // namespace

// The depth is the number of open ancestors, not the level itself, so skipped levels leave no gap:
// levels 1, 3, 2, 3 give depths 0, 1, 1, 2.
std::vector<int> NavigationDepths(const std::vector<Chapter>& chapters) {
  std::vector<int> depths;
  std::vector<int> open;  // the levels of the entries the next one may nest under
  for (const Chapter& chapter : chapters) {
    // An entry without a level also ends all nesting, so the next chapter starts at depth 0 again.
    if (chapter.level == kNoLevel) {
      open.clear();
      depths.push_back(0);
      continue;
    }
    while (!open.empty() && open.back() >= chapter.level) open.pop_back();
    depths.push_back(static_cast<int>(open.size()));
    open.push_back(chapter.level);
  }
  return depths;
}

std::string NavXhtml(const BookFacts& facts, const std::vector<Chapter>& chapters) {
  std::string nav =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html>\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
      "lang=\"" +
      facts.language + "\" xml:lang=\"" + facts.language +
      "\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>" + Escaped(facts.title) +
      "</title>\n</head>\n<body>\n<nav epub:type=\"toc\" id=\"toc\">\n<h1>" + Escaped(facts.title) +
      "</h1>\n<ol>\n";
  // The nested list opens before the parent's li is closed, as HTML requires lists to sit inside
  // an item.
  WalkTree(
      chapters,
      [&](std::size_t k) {
        nav += "<li><a href=\"" + chapters[k].file + "\">" + Label(chapters[k], k) + "</a>";
      },
      [&] { nav += "</li>\n"; }, [&] { nav += "\n<ol>\n"; }, [&] { nav += "</ol>\n"; });
  nav += "</ol>\n</nav>\n</body>\n</html>\n";
  return nav;
}

std::string TocNcx(const BookFacts& facts, const std::vector<Chapter>& chapters) {
  const std::vector<int> depths = NavigationDepths(chapters);
  // Depths count from 0 but dtb:depth counts levels, so a deepest depth of 2 is written as 3, and
  // an empty list as 1.
  const int deepest = depths.empty() ? 0 : *std::max_element(depths.begin(), depths.end());
  std::string ncx =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\" xml:lang=\"" +
      facts.language + "\">\n<head>\n<meta name=\"dtb:uid\" content=\"" +
      Escaped(facts.identifier) + "\"/>\n<meta name=\"dtb:depth\" content=\"" +
      std::to_string(deepest + 1) +
      "\"/>\n<meta name=\"dtb:totalPageCount\" content=\"0\"/>\n"
      "<meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n</head>\n<docTitle><text>" +
      Escaped(facts.title) + "</text></docTitle>\n<navMap>\n";
  // A navPoint holds its children directly, with no list element around them, so down adds just a
  // line break and up nothing.
  WalkTree(
      chapters,
      [&](std::size_t k) {
        ncx += "<navPoint id=\"n" + std::to_string(k) + "\" playOrder=\"" + std::to_string(k + 1) +
               "\"><navLabel><text>" + Label(chapters[k], k) + "</text></navLabel><content src=\"" +
               chapters[k].file + "\"/>";
      },
      [&] { ncx += "</navPoint>\n"; }, [&] { ncx += "\n"; }, [] {});
  ncx += "</navMap>\n</ncx>\n";
  return ncx;
}

}  // namespace fenmark::epub

/*
 * Returns the container file, the stylesheet and the package document as whole strings for
 * WriteEpub to store. The container leads a reader to the package document, whose manifest names
 * the files and whose spine gives their reading order. The names written here must match those
 * under which WriteEpub adds the entries.
 */
#include "epub/package_docs.h"
#include "epub/xml_out.h"

namespace fenmark::epub {

std::string ContainerXml() {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
         "<rootfiles>\n<rootfile full-path=\"OEBPS/content.opf\" "
         "media-type=\"application/oebps-package+xml\"/>\n</rootfiles>\n</container>\n";
}

std::string StyleCss() {
  return "body { margin: 0 1em; line-height: 1.7; }\n"
         "h1, h2, h3, h4 { text-align: center; line-height: 1.4; }\n"
         "p { margin: 0 0 0.3em; text-align: justify; }\n";
}

// Expects facts.modified to be filled in already; WriteEpub sets it from its clock before calling.
// Hrefs are relative to the package document, so they omit "OEBPS/".
std::string PackageOpf(const BookFacts& facts, const std::vector<Chapter>& chapters) {
  std::string opf =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
      "unique-identifier=\"book-id\" xml:lang=\"" +
      facts.language +
      "\">\n<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
      "<dc:identifier id=\"book-id\">" +
      Escaped(facts.identifier) + "</dc:identifier>\n<dc:title>" + Escaped(facts.title) +
      "</dc:title>\n";
  // The creator is optional, and an empty element is avoided.
  if (!facts.creator.empty()) opf += "<dc:creator>" + Escaped(facts.creator) + "</dc:creator>\n";
  opf += "<dc:language>" + facts.language + "</dc:language>\n<meta property=\"dcterms:modified\">" +
         facts.modified +
         "</meta>\n</metadata>\n<manifest>\n"
         "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
         "properties=\"nav\"/>\n"
         "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
         "<item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>\n";
  for (std::size_t k = 0; k < chapters.size(); ++k) {
    // The letter is needed because an XML id cannot start with a digit. The spine below refers to
    // the same c0, c1 and so on.
    opf += "<item id=\"c" + std::to_string(k) + "\" href=\"" + chapters[k].file +
           "\" media-type=\"application/xhtml+xml\"/>\n";
  }
  opf += "</manifest>\n<spine toc=\"ncx\">\n";
  for (std::size_t k = 0; k < chapters.size(); ++k) {
    opf += "<itemref idref=\"c" + std::to_string(k) + "\"/>\n";
  }
  opf += "</spine>\n</package>\n";
  return opf;
}

}  // namespace fenmark::epub

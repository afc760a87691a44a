#include "tool/book_printer.h"

#include "tool/output.h"

namespace fenmark::tool {

std::string BookPrinter::Begin(fenmark_encoding encoding) {
  encoding_ = EncodingName(encoding);
  switch (format_) {
    case Format::kJson:
      return many_ ? "{\"book\": " + JsonString(book_) + ", \"encoding\": \"" + encoding_ +
                         "\", \"headings\": ["
                   : std::string("[");
    case Format::kText:
      return many_ ? "== " + Escaped(book_) + " (" + encoding_ + ")\n" : std::string();
    case Format::kJsonl:
    case Format::kTsv:
      break;
  }
  return "";
}

std::string BookPrinter::Heading(const fenmark_heading& heading) {
  ++headings_;
  switch (format_) {
    case Format::kJson:
      return (headings_ == 1 ? "\n  " : ",\n  ") + JsonObject(heading, encoding_, nullptr);
    case Format::kJsonl:
      return JsonObject(heading, encoding_, &book_) + "\n";
    case Format::kTsv:
      return TsvLine(heading);
    case Format::kText:
      break;
  }
  return TextLine(heading);
}

std::string BookPrinter::End() const {
  if (format_ != Format::kJson) return "";
  return std::string(headings_ == 0 ? "]" : "\n]") + (many_ ? "}" : "\n");
}

std::string BookPrinter::RunStart(Format format, bool many) {
  if (format == Format::kTsv) return TsvHeader();
  return format == Format::kJson && many ? "[" : "";
}

std::string BookPrinter::FirstBook(Format format, bool many) {
  return format == Format::kJson && many ? "\n" : "";
}

std::string BookPrinter::BetweenBooks(Format format, bool many) {
  return format == Format::kJson && many ? ",\n" : "";
}

std::string BookPrinter::RunEnd(Format format, bool many) {
  return format == Format::kJson && many ? "\n]\n" : "";
}

}  // namespace fenmark::tool

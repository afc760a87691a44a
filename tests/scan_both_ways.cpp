/*
 * Scans the same bytes in three ways and returns the outcomes side by side for tests to compare.
 * The reference pass decodes everything from a source that must be read; the other two leave that
 * flag off, one reading the same way and one working on the bytes in memory. ScanBothWays does
 * this for whole scans and ObserveBothWays for the figures of the scheme pass alone. Encoded makes
 * the input bytes for a chosen codec, and the stream operators make failed comparisons readable.
 */
#include "tests/scan_both_ways.h"

#include <algorithm>
#include <memory>

#include "core/codecs/codepages.h"
#include "core/parse/extended/rules.h"
#include "core/read/byte_source.h"
#include "tests/test_support.h"

namespace fenmark::test {
namespace {

// The bytes as a book that must be read, block by block.
class ReadSource final : public ByteSource {
 public:
  explicit ReadSource(const std::string& bytes) : memory_(bytes.data(), bytes.size()) {}
  // Only Size and ReadAt are passed on to the MemorySource. Whatever else ByteSource offers keeps
  // its default behaviour, which is what sets this source apart from a plain MemorySource.
  std::uint64_t Size() const override { return memory_.Size(); }
  bool ReadAt(std::uint64_t offset, unsigned char* out, std::size_t count) override {
    return memory_.ReadAt(offset, out, count);
  }

 private:
  MemorySource memory_;
};

class Collector final : public HeadingSink {
 public:
  explicit Collector(std::vector<CoreHeading>& out) : out_(out) {}
  bool OnHeading(const Heading& h) override {
    // The texts are copied into strings of their own, so the list does not depend on the scan's
    // buffers. The values must stay in the order of CoreHeading's fields.
    out_.push_back({std::u16string(h.text), std::u16string(h.volume), std::u16string(h.part),
                    std::u16string(h.chapter), std::u16string(h.title), static_cast<int>(h.level),
                    h.offset, h.length, h.line, h.blockEnd});
    return true;
  }

 private:
  // A reference to the caller's list, which must outlive the sink.
  std::vector<CoreHeading>& out_;
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const CoreHeading& h) {
  return out << "{" << Show(h.text) << " | " << Show(h.volume) << " | " << Show(h.part) << " | "
             << Show(h.chapter) << " | " << Show(h.title) << " level " << h.level << " at "
             << h.offset << "+" << h.length << " line " << h.line << " block end " << h.blockEnd
             << "}";
}

std::ostream& operator<<(std::ostream& out, const CoreScan& scan) {
  out << "status " << static_cast<int>(scan.status) << ", " << scan.headings.size() << " headings";
  for (const CoreHeading& h : scan.headings) out << "\n  " << h;
  return out;
}

std::string Encoded(std::u16string_view text, const BlockCodec& codec) {
  std::string out;
  if (codec.kind == BlockCodec::Kind::kMultiByte) {
    const auto length = static_cast<int>(text.size());
    // The first call has no output buffer and only returns the byte count; the second fills a
    // string of that size.
    const int size = codepages::EncodeMultiByte(codec.codePage, text.data(), length, nullptr, 0);
    out.resize(static_cast<std::size_t>(size));
    codepages::EncodeMultiByte(codec.codePage, text.data(), length, out.data(), size);
    return out;
  }
  const bool big = codec.kind == BlockCodec::Kind::kUtf16BigEndian;
  // Each unit becomes two bytes and no byte order mark is added. For example, U+7AE0 gives 7A E0
  // in big-endian order and E0 7A otherwise.
  for (const char16_t unit : text) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    out += big ? high : low;
    out += big ? low : high;
  }
  return out;
}

CoreScan ScanCore(const std::string& bytes, const BookLayout& layout, bool inPlace) {
  CoreScan scan;
  // The sink fills scan.headings during the scan, so headings found before a failure are returned
  // along with the failing status.
  Collector sink(scan.headings);
  if (inPlace) {
    // Exactly the book's bytes on the heap: a std::string's terminator would hide a read one
    // byte past the caller's end from the address sanitizer.
    const std::unique_ptr<char[]> exact(new char[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    MemorySource source(exact.get(), bytes.size());
    scan.status = ScanBook(source, layout, sink);
  } else {
    ReadSource source(bytes);
    scan.status = ScanBook(source, layout, sink);
  }
  return scan;
}

FirstPasses ObserveBothWays(const std::string& bytes, BookLayout layout) {
  auto observe = [&](bool inPlace) {
    // Each pass starts with fresh rules, so no figures carry over from the one before.
    extended::Rules rules;
    ScanStatus status = ScanStatus::kDone;
    if (inPlace) {
      const std::unique_ptr<char[]> exact(new char[bytes.size()]);
      std::copy(bytes.begin(), bytes.end(), exact.get());
      MemorySource source(exact.get(), bytes.size());
      status = ObserveScheme(source, layout, rules);
    } else {
      ReadSource source(bytes);
      status = ObserveScheme(source, layout, rules);
    }
    // A failed pass shows as no figures at all.
    return status == ScanStatus::kDone ? rules.ObservedFigures() : std::vector<std::size_t>();
  };
  FirstPasses passes;
  // The lambda captures layout by reference, so each call sees the flag as last set. Layout is a
  // by-value parameter, and the caller's copy does not change.
  layout.decodeEverything = true;
  passes.reference = observe(false);
  layout.decodeEverything = false;
  passes.fromSource = observe(false);
  passes.inPlace = observe(true);
  return passes;
}

BothWays ScanBothWays(const std::string& bytes, BookLayout layout) {
  BothWays both;
  layout.decodeEverything = true;
  both.reference = ScanCore(bytes, layout, false);
  layout.decodeEverything = false;
  both.fromSource = ScanCore(bytes, layout, false);
  both.inPlace = ScanCore(bytes, layout, true);
  return both;
}

}  // namespace fenmark::test

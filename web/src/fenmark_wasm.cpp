// The exports the JavaScript side calls: one scan whose headings are packed for a single read
// from JavaScript, and the library's own decoders for showing the text.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/codecs/codepages.h"
#include "fenmark.h"

namespace {

// Per heading: level, then (start, length) in the string pool of text, volume and part, then
// offset, length and line as low and high words, then (start, length) of chapter.
constexpr std::size_t kWordsPerHeading = 15;

// A string that repeats from heading to heading, pooled once while it stays the same.
struct Repeated {
  bool pooled = false;
  std::string last;
  std::uint32_t at = 0, length = 0;
};

struct Packed {
  std::vector<std::uint32_t> words;
  std::string pool;
  Repeated volume, part, chapter;
  fenmark_summary summary{};
};

Packed packed;

std::uint32_t Pool(const char* s, std::uint32_t* length) {
  const std::size_t n = s != nullptr ? std::strlen(s) : 0;
  const auto at = static_cast<std::uint32_t>(packed.pool.size());
  packed.pool.append(s != nullptr ? s : "", n);
  *length = static_cast<std::uint32_t>(n);
  return at;
}

void PoolRepeated(const char* s, Repeated& r) {
  const char* value = s != nullptr ? s : "";
  if (r.pooled && r.last == value) return;
  r.pooled = true;
  r.last = value;
  r.at = Pool(value, &r.length);
}

void PushWide(std::uint64_t v) {
  packed.words.push_back(static_cast<std::uint32_t>(v));
  packed.words.push_back(static_cast<std::uint32_t>(v >> 32));
}

int OnHeading(const fenmark_heading* h, void*) {
  std::uint32_t textLength = 0;
  const std::uint32_t textAt = Pool(h->text, &textLength);
  PoolRepeated(h->volume, packed.volume);
  PoolRepeated(h->part, packed.part);
  PoolRepeated(h->chapter, packed.chapter);
  packed.words.insert(packed.words.end(),
                      {static_cast<std::uint32_t>(h->level), textAt, textLength, packed.volume.at,
                       packed.volume.length, packed.part.at, packed.part.length});
  PushWide(h->offset);
  PushWide(h->length);
  PushWide(h->line);
  packed.words.insert(packed.words.end(), {packed.chapter.at, packed.chapter.length});
  return 0;
}

// Units written for a UTF-16 source: its byte pairs as units in the host's (little-endian) order.
int CopyUtf16(const unsigned char* source, int length, bool bigEndian, char16_t* destination) {
  const int units = length / 2;
  for (int k = 0; k < units; ++k) {
    const unsigned a = source[2 * k], b = source[2 * k + 1];
    destination[k] = static_cast<char16_t>(bigEndian ? (a << 8) | b : a | (b << 8));
  }
  return units;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int fm_scan(const void* data, std::uint32_t size, int rules) {
  packed = Packed{};
  fenmark_options options{};
  options.size = sizeof options;
  options.rules = static_cast<fenmark_rules>(rules);
  options.pause_us = 0;
  return fenmark_scan_memory(data, size, &options, OnHeading, nullptr, &packed.summary);
}

// Whether the library knows the rules: it refuses unknown ones before it reads anything.
EMSCRIPTEN_KEEPALIVE int fm_has_rules(int rules) {
  fenmark_options options{};
  options.size = sizeof options;
  options.rules = static_cast<fenmark_rules>(rules);
  return fenmark_scan_memory(nullptr, 0, &options, nullptr, nullptr, nullptr) != FENMARK_E_ARGUMENT;
}

EMSCRIPTEN_KEEPALIVE const std::uint32_t* fm_words() { return packed.words.data(); }
EMSCRIPTEN_KEEPALIVE std::uint32_t fm_heading_count() {
  return static_cast<std::uint32_t>(packed.words.size() / kWordsPerHeading);
}
EMSCRIPTEN_KEEPALIVE const char* fm_pool() { return packed.pool.data(); }
EMSCRIPTEN_KEEPALIVE std::uint32_t fm_pool_size() {
  return static_cast<std::uint32_t>(packed.pool.size());
}
EMSCRIPTEN_KEEPALIVE int fm_encoding() { return static_cast<int>(packed.summary.encoding); }
EMSCRIPTEN_KEEPALIVE void fm_release() { packed = Packed{}; }
EMSCRIPTEN_KEEPALIVE const char* fm_error_message(int code) { return fenmark_error_message(code); }
EMSCRIPTEN_KEEPALIVE const char* fm_version() { return fenmark_version(); }

// Decodes length bytes of the given encoding into destination (room for length units, which is
// always enough) and returns the units written. A character cut by the source's end is left
// out: the decoder would refuse the whole source for it.
EMSCRIPTEN_KEEPALIVE int fm_decode(int encoding, const char* source, int length,
                                   char16_t* destination) {
  if (encoding == FENMARK_UTF16LE || encoding == FENMARK_UTF16BE) {
    return CopyUtf16(reinterpret_cast<const unsigned char*>(source), length,
                     encoding == FENMARK_UTF16BE, destination);
  }
  const unsigned codePage = encoding == FENMARK_GBK    ? 936u
                            : encoding == FENMARK_BIG5 ? 950u
                                                       : 65001u;
  while (length > 0 && fenmark::codepages::EndsInsideCharacter(codePage, source,
                                                               static_cast<std::size_t>(length))) {
    --length;
  }
  if (length == 0) return 0;
  return fenmark::codepages::DecodeMultiByte(codePage, source, length, destination, length);
}

}  // extern "C"

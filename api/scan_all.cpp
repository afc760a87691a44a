// The scans that return every heading at once: collected through the callback API, then packed
// into one allocation (result, headings, strings) that the caller frees with one call.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "fenmark.h"

namespace {

// Every string field of fenmark_heading: each is copied into the result's pool.
constexpr const char* fenmark_heading::*kStrings[] = {
    &fenmark_heading::text, &fenmark_heading::volume, &fenmark_heading::part,
    &fenmark_heading::chapter};
constexpr std::size_t kStringCount = sizeof kStrings / sizeof kStrings[0];
// The fields kStrings was written for: a field added to fenmark_heading stops the build here until
// its strings, if any, are listed above (else the result would point into freed callback memory).
struct KnownHeading {
  const char *text, *volume, *part;
  fenmark_level level;
  std::uint64_t offset, length, line;
  const char* chapter;
};
static_assert(sizeof(KnownHeading) == sizeof(fenmark_heading),
              "fenmark_heading changed: list its string fields in kStrings");

struct Collected {
  std::vector<fenmark_heading> headings;  // string fields hold pool offsets until packed
  std::vector<std::size_t> offsets;       // kStringCount per heading
  std::string pool;
  std::string
      last[kStringCount];  // volume, part and chapter repeat heading after heading: pooled once
  std::size_t lastAt[kStringCount] = {};
  bool failed = false;
};

int FENMARK_CDECL Collect(const fenmark_heading* heading, void* user) {
  auto& c = *static_cast<Collected*>(user);
  try {
    c.headings.push_back(*heading);
    for (std::size_t k = 0; k < kStringCount; ++k) {
      const char* s = heading->*kStrings[k];
      if (s == nullptr) s = "";
      if (c.headings.size() == 1 || c.last[k] != s) {
        c.last[k] = s;
        c.lastAt[k] = c.pool.size();
        c.pool.append(s);
        c.pool.push_back('\0');
      }
      c.offsets.push_back(c.lastAt[k]);
    }
    return 0;
  } catch (...) {
    c.failed = true;
    return 1;
  }
}

constexpr std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

fenmark_result* Pack(const Collected& c, const fenmark_summary& summary) {
  const std::size_t headingsAt = RoundUp(sizeof(fenmark_result), alignof(fenmark_heading));
  const std::size_t poolAt = headingsAt + c.headings.size() * sizeof(fenmark_heading);
  auto* block = static_cast<unsigned char*>(std::malloc(poolAt + c.pool.size() + 1));
  if (block == nullptr) return nullptr;
  auto* headings = reinterpret_cast<fenmark_heading*>(block + headingsAt);
  char* pool = reinterpret_cast<char*>(block + poolAt);
  std::memcpy(pool, c.pool.data(), c.pool.size());
  pool[c.pool.size()] = '\0';
  for (std::size_t i = 0; i < c.headings.size(); ++i) {
    headings[i] = c.headings[i];
    for (std::size_t k = 0; k < kStringCount; ++k) {
      headings[i].*kStrings[k] = pool + c.offsets[i * kStringCount + k];
    }
  }
  auto* result = reinterpret_cast<fenmark_result*>(block);
  result->size = sizeof(fenmark_result);
  result->heading_size = sizeof(fenmark_heading);
  result->summary = summary;
  result->headings = headings;
  return result;
}

// Runs scan (a callback scan) and packs what it found.
template <typename Scan>
int ScanAll(fenmark_result** result, Scan scan) {
  if (result == nullptr) return FENMARK_E_ARGUMENT;
  *result = nullptr;
  try {
    Collected collected;
    fenmark_summary summary{};
    const int code = scan(&Collect, &collected, &summary);
    if (collected.failed) return FENMARK_E_MEMORY;
    if (code != FENMARK_OK) return code;
    *result = Pack(collected, summary);
    return *result != nullptr ? FENMARK_OK : FENMARK_E_MEMORY;
  } catch (const std::bad_alloc&) {
    return FENMARK_E_MEMORY;
  } catch (...) {
    return FENMARK_E_INTERNAL;
  }
}

}  // namespace

extern "C" FENMARK_API int FENMARK_CDECL fenmark_scan_file_all(const char* path_utf8,
                                                               const fenmark_options* options,
                                                               fenmark_result** result) {
  return ScanAll(result, [&](fenmark_heading_fn fn, void* user, fenmark_summary* summary) {
    return fenmark_scan_file(path_utf8, options, fn, user, summary);
  });
}

extern "C" FENMARK_API int FENMARK_CDECL fenmark_scan_memory_all(const void* data, size_t size,
                                                                 const fenmark_options* options,
                                                                 fenmark_result** result) {
  return ScanAll(result, [&](fenmark_heading_fn fn, void* user, fenmark_summary* summary) {
    return fenmark_scan_memory(data, size, options, fn, user, summary);
  });
}

extern "C" FENMARK_API void FENMARK_CDECL fenmark_result_free(fenmark_result* result) {
  std::free(result);
}

// One book scanned in memory N times with one rule set: a steady load for a profiler
// (perf record) or an instruction count (callgrind; half the difference between 3 scans and 1
// is one scan without the process's start). With "file", each scan reads the book from its file
// (fenmark_scan_file) instead.
//
//   fenmark_scan_repeat BOOK N extended|legacy [file]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fenmark.h"

namespace {

int Count(const fenmark_heading*, void* user) {
  ++*static_cast<std::size_t*>(user);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool fromFile = argc == 5 && std::strcmp(argv[4], "file") == 0;
  if (argc != 4 && !fromFile) {
    std::fprintf(stderr, "usage: fenmark_scan_repeat BOOK N extended|legacy [file]\n");
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) return 1;
  const auto size = static_cast<std::size_t>(st.st_size);
  void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) return 1;
  const fenmark_rules rules =
      std::strcmp(argv[3], "legacy") == 0 ? FENMARK_RULES_LEGACY : FENMARK_RULES_EXTENDED;
  std::size_t headings = 0;
  for (int i = 0, n = std::atoi(argv[2]); i < n; ++i) {
    fenmark_options options{sizeof options, rules, 0};
    const int status = fromFile
                           ? fenmark_scan_file(argv[1], &options, Count, &headings, nullptr)
                           : fenmark_scan_memory(data, size, &options, Count, &headings, nullptr);
    if (status != FENMARK_OK) return 1;
  }
  std::printf("%zu headings\n", headings);
  munmap(data, size);
  close(fd);
  return 0;
}

// One book scanned in memory N times with one rule set: a steady load for a profiler
// (perf record) or an instruction count (callgrind; half the difference between 3 scans and 1
// is one scan without the process's start).
//
//   fenmark_scan_repeat BOOK N extended|legacy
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
  if (argc != 4) {
    std::fprintf(stderr, "usage: fenmark_scan_repeat BOOK N extended|legacy\n");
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
    if (fenmark_scan_memory(data, size, &options, Count, &headings, nullptr) != FENMARK_OK)
      return 1;
  }
  std::printf("%zu headings\n", headings);
  munmap(data, size);
  close(fd);
  return 0;
}

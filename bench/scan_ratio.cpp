// The scan's CPU time against the floor that any line-based scanner pays: one pass of 64 KiB
// reads with memchr for the line ends. Every measurement takes turns with the others, run by
// run, and the medians are compared within this one run.
//
//   fenmark_scan_ratio [--runs N] BOOK...
//
// Per book: the floor, fenmark_scan_file with each rule set, and fenmark_scan_memory over the
// book mapped into memory with each rule set; a Markdown table of ms/MiB and ratios.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "fenmark.h"

namespace {

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// What a line scanner cannot do without: every byte read, every line end found.
std::size_t Floor(const char* path) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) std::exit(1);
  static unsigned char buffer[64 * 1024];
  std::size_t lines = 0;
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
    const unsigned char* at = buffer;
    const unsigned char* end = buffer + got;
    while ((at = static_cast<const unsigned char*>(std::memchr(at, '\n', end - at))) != nullptr) {
      ++lines;
      ++at;
    }
  }
  close(fd);
  return lines;
}

int Count(const fenmark_heading*, void* user) {
  ++*static_cast<std::size_t*>(user);
  return 0;
}

std::size_t ScanFile(const char* path, fenmark_rules rules) {
  fenmark_options options{sizeof options, rules, 0};
  std::size_t headings = 0;
  if (fenmark_scan_file(path, &options, Count, &headings, nullptr) != FENMARK_OK) std::exit(1);
  return headings;
}

std::size_t ScanMemory(const void* data, std::size_t size, fenmark_rules rules) {
  fenmark_options options{sizeof options, rules, 0};
  std::size_t headings = 0;
  if (fenmark_scan_memory(data, size, &options, Count, &headings, nullptr) != FENMARK_OK) {
    std::exit(1);
  }
  return headings;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  std::vector<const char*> books;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      books.push_back(argv[i]);
    }
  }
  if (books.empty()) {
    std::fprintf(stderr, "usage: fenmark_scan_ratio [--runs N] BOOK...\n");
    return 2;
  }
  std::printf(
      "| book | MiB | floor ms/MiB | legacy file | extended file | legacy memory | "
      "extended memory |\n|---|---|---|---|---|---|---|\n");
  for (const char* path : books) {
    struct stat st {};
    const int fd = open(path, O_RDONLY);
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) return 1;
    const auto size = static_cast<std::size_t>(st.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) return 1;
    const std::vector<std::function<std::size_t()>> measured = {
        [&] { return Floor(path); },
        [&] { return ScanFile(path, FENMARK_RULES_LEGACY); },
        [&] { return ScanFile(path, FENMARK_RULES_EXTENDED); },
        [&] { return ScanMemory(mapped, size, FENMARK_RULES_LEGACY); },
        [&] { return ScanMemory(mapped, size, FENMARK_RULES_EXTENDED); },
    };
    std::vector<std::vector<double>> seconds(measured.size());
    for (const auto& run : measured) run();  // warm the page cache and the code
    for (int r = 0; r < runs; ++r) {
      for (std::size_t m = 0; m < measured.size(); ++m) {
        const double before = CpuSeconds();
        measured[m]();
        seconds[m].push_back(CpuSeconds() - before);
      }
    }
    munmap(mapped, size);
    const double mib = static_cast<double>(size) / (1024.0 * 1024.0);
    const double floor = Median(seconds[0]);
    const char* name = std::strrchr(path, '/');
    std::printf("| %s | %.0f | %.3f |", name != nullptr ? name + 1 : path, mib, 1000 * floor / mib);
    for (std::size_t m = 1; m < measured.size(); ++m) {
      std::printf(" %.2fx |", Median(seconds[m]) / floor);
    }
    std::printf("\n");
  }
  return 0;
}

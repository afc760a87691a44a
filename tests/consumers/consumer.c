/* A program that uses an installed or embedded fenmark: prints how many headings a book has. */
#include <stdio.h>
#include <string.h>

#include "fenmark.h"

int main(int argc, char** argv) {
  fenmark_summary summary;
  int result;
  if (argc != 2) return 2;
  /* The header's version is the library's. */
  if (strcmp(FENMARK_VERSION_STRING, fenmark_version()) != 0) {
    fprintf(stderr, "header %s, library %s\n", FENMARK_VERSION_STRING, fenmark_version());
    return 1;
  }
  result = fenmark_scan_file(argv[1], NULL, NULL, NULL, &summary);
  if (result != FENMARK_OK) {
    fprintf(stderr, "%s\n", fenmark_error_message(result));
    return 1;
  }
  printf("%s: %lu headings (fenmark %d.%d.%d)\n", argv[1], (unsigned long)summary.headings,
         FENMARK_VERSION_MAJOR, FENMARK_VERSION_MINOR, FENMARK_VERSION_PATCH);
  return summary.headings > 0 ? 0 : 1;
}

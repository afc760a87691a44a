/* The native counterpart of host.c: runs the export of the native library on one book and copies
 * the list file, so the Wine runs have a reference to be compared with byte for byte.
 *
 *   fenmark_native_host INPUT COPY */
#include <stdio.h>
#include <string.h>

#include "fenmark.h"

int main(int argc, char** argv) {
  char outPath[FENMARK_OUT_PATH_BYTES];
  char chunk[4096];
  size_t got;
  FILE* from;
  FILE* to;
  int result;
  if (argc != 3) {
    fprintf(stderr, "usage: fenmark_native_host INPUT COPY\n");
    return 2;
  }
  memset(outPath, 0, sizeof outPath);
  result = FindAndCreateAuotBookMark(argv[1], outPath);
  printf("result %d\n", result);
  from = fopen(outPath, "rb");
  to = fopen(argv[2], "wb");
  if (from == NULL || to == NULL) {
    fprintf(stderr, "cannot copy the list file '%s'\n", outPath);
    return 3;
  }
  while ((got = fread(chunk, 1, sizeof chunk, from)) > 0) {
    if (fwrite(chunk, 1, got, to) != got) return 3;
  }
  fclose(from);
  return fclose(to) == 0 ? 0 : 3;
}

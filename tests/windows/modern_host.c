/* A host of the modern API written as its documentation shows, its callback declared
 * FENMARK_CDECL. Built for x86 Windows with stdcall as the compiler's default (-mrtd, as MSVC's
 * /Gz) it must still scan a whole book: the library calls back with the C convention, and a
 * callback of another convention would unbalance the stack at the first heading. Built natively
 * too, as the reference for the Wine run.
 *
 *   fenmark_modern_host BOOK       (an ASCII path)
 *
 * Prints "result R headings N offsets S lines L" (S and L: the sums over the headings, modulo
 * 2^32). Exit
 * status: 0 when the scan ended with 0, 1 otherwise, 2 for a usage failure. */
#include <stdio.h>

#include "fenmark.h"

typedef struct {
  unsigned headings, offsets, lines;
} Totals;

static int FENMARK_CDECL Count(const fenmark_heading* h, void* user) {
  Totals* totals = (Totals*)user;
  ++totals->headings;
  totals->offsets += (unsigned)(h->offset & 0xFFFFFFFFu);
  totals->lines += (unsigned)(h->line & 0xFFFFFFFFu);
  return 0;
}

int FENMARK_CDECL main(int argc, char** argv) {
  fenmark_options options = {sizeof options, FENMARK_RULES_EXTENDED, 0};
  Totals totals = {0, 0, 0};
  int result;
  if (argc != 2) {
    fprintf(stderr, "usage: fenmark_modern_host BOOK\n");
    return 2;
  }
  result = fenmark_scan_file(argv[1], &options, Count, &totals, NULL);
  printf("result %d headings %u offsets %u lines %u\n", result, totals.headings, totals.offsets,
         totals.lines);
  if (result != FENMARK_OK) fprintf(stderr, "%s\n", fenmark_error_message(result));
  return result == FENMARK_OK ? 0 : 1;
}

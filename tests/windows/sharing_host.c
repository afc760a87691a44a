/* A host that holds a book open for writing, as a download in progress does, and scans it.
 *
 *   fenmark_sharing_host DLL BOOK      (BOOK: a scratch copy with a dozen headings or more,
 *                                       larger than one read; it is written to)
 *
 * The modern API opens the book anyway and lists it; a write during its scan that leaves the size
 * as it was gives FENMARK_E_READ. The legacy export keeps its readers-only sharing: it cannot open
 * a book held for writing (0), and lists it once the writer is gone (1).
 * Prints one line per check; exit status 0 when all pass, 1 otherwise, 2 for a usage or loading
 * failure. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "fenmark.h"

typedef int(FENMARK_CDECL* ScanFileFn)(const char*, const fenmark_options*, fenmark_heading_fn,
                                       void*, fenmark_summary*);
typedef int(WINAPI* FindAndCreateFn)(const char* inputPath, char* outPath);

static int failures = 0;

static void Check(int ok, const char* what, int result) {
  printf("%s: %s (result %d)\n", ok ? "ok" : "FAIL", what, result);
  if (!ok) ++failures;
}

typedef struct {
  HANDLE writer;
  LONGLONG at;
  int seen;
} Writer;

/* At the tenth heading, two bytes of the book's second half are written over in place. */
static int FENMARK_CDECL WriteOnTenth(const fenmark_heading* heading, void* user) {
  Writer* w = (Writer*)user;
  OVERLAPPED where;
  DWORD done = 0;
  (void)heading;
  if (++w->seen != 10) return 0;
  memset(&where, 0, sizeof where);
  where.Offset = (DWORD)(w->at & 0xFFFFFFFF);
  where.OffsetHigh = (DWORD)(w->at >> 32);
  if (!WriteFile(w->writer, "xx", 2, &done, &where) || done != 2) ++failures;
  return 0;
}

int wmain(int argc, wchar_t** argv) {
  HMODULE dll;
  ScanFileFn scanFile;
  FindAndCreateFn findAndCreate;
  char book[MAX_PATH * 4];
  char ansiBook[MAX_PATH * 2];
  char out[FENMARK_OUT_PATH_BYTES];
  fenmark_options options = {sizeof(fenmark_options), FENMARK_RULES_LEGACY, 0};
  fenmark_summary summary;
  LARGE_INTEGER size;
  FILETIME past;
  Writer writer;
  int result;

  if (argc != 3) {
    fprintf(stderr, "usage: fenmark_sharing_host DLL BOOK\n");
    return 2;
  }
  dll = LoadLibraryW(argv[1]);
  if (dll == NULL) return 2;
  scanFile = (ScanFileFn)(void (*)(void))GetProcAddress(dll, "fenmark_scan_file");
  findAndCreate = (FindAndCreateFn)(void (*)(void))GetProcAddress(dll, "FindAndCreateAuotBookMark");
  if (scanFile == NULL || findAndCreate == NULL ||
      !WideCharToMultiByte(CP_UTF8, 0, argv[2], -1, book, sizeof book, NULL, NULL) ||
      !WideCharToMultiByte(CP_ACP, 0, argv[2], -1, ansiBook, sizeof ansiBook, NULL, NULL)) {
    return 2;
  }

  /* What a downloading program does: write access, others may read. */
  writer.writer = CreateFileW(argv[2], GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
  if (writer.writer == INVALID_HANDLE_VALUE || !GetFileSizeEx(writer.writer, &size)) return 2;

  result = scanFile(book, &options, NULL, NULL, &summary);
  Check(result == FENMARK_OK && summary.headings >= 10, "modern API, book held for writing",
        result);
  result = findAndCreate(ansiBook, out);
  Check(result == 0, "legacy export, book held for writing", result);

  /* A time well in the past, so that the write below shows however coarse the clock. */
  past.dwLowDateTime = 0;
  past.dwHighDateTime = 0x01C00000;
  SetFileTime(writer.writer, NULL, NULL, &past);
  writer.at = size.QuadPart / 2;
  writer.seen = 0;
  result = scanFile(book, &options, WriteOnTenth, &writer, &summary);
  Check(result == FENMARK_E_READ, "modern API, book written in place during the scan", result);

  CloseHandle(writer.writer);
  result = findAndCreate(ansiBook, out);
  Check(result == 1, "legacy export, writer gone", result);
  return failures == 0 ? 0 : 1;
}

/* A minimal Windows host: loads fenmark.dll the way a host application does, runs the export on
 * one book and copies the list file it names to a path of our choosing.
 *
 *   fenmark_host DLL INPUT COPY      (loads DLL with LoadLibraryW, finds the export by name)
 *   fenmark_host_linked INPUT COPY   (built against the import library instead)
 *
 * Prints the system ANSI code page, "result N" and the list path. Exit status: 0 when the call was
 * made and the list file was copied, 2 for a usage or loading failure, 3 when the list file could
 * not be copied. */
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

#include "fenmark.h"

typedef int(WINAPI* FindAndCreateFn)(const char* inputPath, char* outPath);

static char* ToAnsi(const wchar_t* wide) {
  int needed = WideCharToMultiByte(CP_ACP, 0, wide, -1, NULL, 0, NULL, NULL);
  char* narrow;
  if (needed <= 0) return NULL;
  narrow = (char*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)needed);
  if (narrow != NULL) WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, needed, NULL, NULL);
  return narrow;
}

int wmain(int argc, wchar_t** argv) {
  char outPath[FENMARK_OUT_PATH_BYTES + 2];
  wchar_t listPath[FENMARK_OUT_PATH_BYTES];
  const wchar_t* copyPath;
  char* input;
  int result;
  FindAndCreateFn find;
#ifdef FENMARK_HOST_LINKED
  if (argc != 3) {
    fwprintf(stderr, L"usage: fenmark_host_linked INPUT COPY\n");
    return 2;
  }
  find = FindAndCreateAuotBookMark;
#else
  HMODULE module;
  FARPROC entry;
  if (argc != 4) {
    fwprintf(stderr, L"usage: fenmark_host DLL INPUT COPY\n");
    return 2;
  }
  module = LoadLibraryW(argv[1]);
  if (module == NULL) {
    fwprintf(stderr, L"cannot load %ls (error %lu)\n", argv[1], GetLastError());
    return 2;
  }
  entry = GetProcAddress(module, "FindAndCreateAuotBookMark");
  if (entry == NULL) {
    fwprintf(stderr, L"no export FindAndCreateAuotBookMark in %ls\n", argv[1]);
    return 2;
  }
  /* Through void (*)(void), the one function type every pointer may pass through quietly. */
  find = (FindAndCreateFn)(void (*)(void))entry;
#endif
  input = ToAnsi(argv[argc - 2]);
  copyPath = argv[argc - 1];
  if (input == NULL) return 2;

  /* Marker bytes past the documented room show an overrun. */
  memset(outPath, 0x5A, sizeof outPath);
  result = find(input, outPath);
  printf("acp %u\n", GetACP());
  printf("result %d\n", result);
  if (outPath[FENMARK_OUT_PATH_BYTES] != 0x5A || outPath[FENMARK_OUT_PATH_BYTES + 1] != 0x5A) {
    fprintf(stderr, "outPath written past %d bytes\n", FENMARK_OUT_PATH_BYTES);
    return 3;
  }
  if (memchr(outPath, 0, FENMARK_OUT_PATH_BYTES) == NULL || outPath[0] == '\0') {
    fprintf(stderr, "no list path returned\n");
    return 3;
  }
  printf("list %s\n", outPath);
  if (MultiByteToWideChar(CP_ACP, 0, outPath, -1, listPath, FENMARK_OUT_PATH_BYTES) == 0 ||
      !CopyFileW(listPath, copyPath, FALSE)) {
    fprintf(stderr, "cannot copy the list file (error %lu)\n", GetLastError());
    return 3;
  }
  return 0;
}

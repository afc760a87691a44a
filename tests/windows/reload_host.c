/* A host that loads and frees fenmark.dll for every book, as some readers do, calling the export
 * once per load ("call") or not at all ("load"). The process's private memory and handle count
 * must stay flat: a module that left something behind at each unload would grow them by the same
 * amount every cycle.
 *
 *   fenmark_reload_host DLL INPUT CYCLES call|load
 *
 * Prints the figures after a warm-up and at the end, and whether the DLL is still loaded after
 * its first FreeLibrary (it pins itself as it is loaded, so it must be). Exit status: 0 when all
 * is as it should be, 1 when memory or handles grew or the DLL went, 2 for a usage, loading or
 * call failure. */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

#include "fenmark.h"

typedef int(WINAPI* FindAndCreateFn)(const char* inputPath, char* outPath);

/* Cycles before the first measurement, so that the heap, the C runtime and the list file's first
 * creation have settled. */
#define WARM_UP 20
/* Growth allowed over the measured cycles: heap fragments, far below one cycle's leak times the
 * cycles (tens of kilobytes per cycle without the pin). */
#define SLACK_BYTES (256 * 1024)

typedef struct {
  SIZE_T privateBytes;
  unsigned long handles;
} Usage;

/* Wine leaves PrivateUsage of GetProcessMemoryInfo unset and GetProcessHandleCount at 0, so both
 * figures are taken by hand, the same way on Windows: the committed private pages of the address
 * space, and the handle values the process can query. */
static SIZE_T CommittedPrivateBytes(void) {
  MEMORY_BASIC_INFORMATION region;
  const char* address = NULL;
  SIZE_T total = 0;
  while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    address = (const char*)region.BaseAddress + region.RegionSize;
    if (address < (const char*)region.BaseAddress) break; /* wrapped at the top */
  }
  return total;
}

static unsigned long OpenHandles(void) {
  unsigned long count = 0;
  ULONG_PTR value;
  DWORD flags;
  /* Handle values are multiples of 4; a test host holds far fewer than 16384. */
  for (value = 4; value < 0x10000; value += 4) {
    if (GetHandleInformation((HANDLE)value, &flags)) ++count;
  }
  return count;
}

static void Measure(Usage* usage) {
  usage->privateBytes = CommittedPrivateBytes();
  usage->handles = OpenHandles();
}

/* One load, call (when asked) and unload; 0 when any step failed. */
static int Cycle(const wchar_t* dllPath, const char* input, int call) {
  char outPath[FENMARK_OUT_PATH_BYTES];
  FindAndCreateFn find;
  int result;
  HMODULE module = LoadLibraryW(dllPath);
  if (module == NULL) {
    fprintf(stderr, "cannot load the DLL (error %lu)\n", GetLastError());
    return 0;
  }
  find = (FindAndCreateFn)(void (*)(void))GetProcAddress(module, "FindAndCreateAuotBookMark");
  result = find == NULL ? -1 : call ? find(input, outPath) : 1;
  FreeLibrary(module);
  if (result != 1) {
    fprintf(stderr, "the export gave %d\n", result);
    return 0;
  }
  return 1;
}

int wmain(int argc, wchar_t** argv) {
  char input[MAX_PATH];
  Usage before = {0, 0}, after;
  long cycles, i;
  long grownBytes;
  long grownHandles;
  int call, loadedAfterFirst, loadedAtEnd;
  if (argc != 5 || (cycles = wcstol(argv[3], NULL, 10)) <= WARM_UP ||
      (wcscmp(argv[4], L"call") != 0 && wcscmp(argv[4], L"load") != 0) ||
      WideCharToMultiByte(CP_ACP, 0, argv[2], -1, input, (int)sizeof input, NULL, NULL) == 0) {
    fwprintf(stderr, L"usage: fenmark_reload_host DLL INPUT CYCLES call|load (more than %d)\n",
             WARM_UP);
    return 2;
  }
  call = wcscmp(argv[4], L"call") == 0;
  FreeLibrary(LoadLibraryW(argv[1]));
  loadedAfterFirst = GetModuleHandleW(argv[1]) != NULL;
  for (i = 0; i < cycles; ++i) {
    if (i == WARM_UP) Measure(&before);
    if (!Cycle(argv[1], input, call)) return 2;
  }
  Measure(&after);
  loadedAtEnd = GetModuleHandleW(argv[1]) != NULL;
  grownBytes = (long)after.privateBytes - (long)before.privateBytes;
  grownHandles = (long)after.handles - (long)before.handles;
  printf("%s cycles %ld\n", call ? "load-call-free" : "load-free", cycles - WARM_UP);
  printf("private %lu -> %lu bytes (%+ld, %+ld per cycle)\n", (unsigned long)before.privateBytes,
         (unsigned long)after.privateBytes, grownBytes, grownBytes / (cycles - WARM_UP));
  printf("handles %lu -> %lu (%+ld)\n", before.handles, after.handles, grownHandles);
  printf("loaded after FreeLibrary: first %d, last %d\n", loadedAfterFirst, loadedAtEnd);
  return grownBytes <= SLACK_BYTES && grownHandles <= 0 && loadedAfterFirst && loadedAtEnd ? 0 : 1;
}

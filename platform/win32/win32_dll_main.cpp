// fenmark.dll pins itself as it is loaded. The statically linked C++ runtime leaves memory and a
// handle behind at every unload, which a host that loads and frees the DLL per book would pile
// up, whether or not it called it in between.
#include <windows.h>

#include "platform/platform.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) fenmark::platform::PinLibraryInMemory();
  return TRUE;
}

// What every C export of the library shares: no exception leaves it, and a book it opened is
// closed on every way out.
#pragma once

#include <new>

#include "fenmark.h"
#include "platform/platform.h"

namespace fenmark::api {

// Allocation failures and anything unforeseen become results.
template <typename F>
int Guarded(F&& f) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return FENMARK_E_MEMORY;
  } catch (...) {
    return FENMARK_E_INTERNAL;
  }
}

struct OpenBook {
  platform::FileHandle handle;
  ~OpenBook() { platform::CloseInputFile(handle); }
};

}  // namespace fenmark::api

// A test seam in the platform layer. Builds that define FENMARK_FAULT_INJECTION (the fault tests
// and the fuzzers, never the library) let a hook fail or intercept the backend's system calls;
// everywhere else each hook is the constant false and compiles to nothing.
#pragma once

#if defined(FENMARK_FAULT_INJECTION)

#include <functional>

namespace fenmark::platform::fault {

enum class Point {
  OpenInput,      // the input cannot be opened
  InputSize,      // its size cannot be taken
  ReadInput,      // a read fails (as with EIO)
  SeekInput,      // a seek fails
  TempDirectory,  // there is no temporary directory
  ListCreate,     // the list file cannot be created
  ListWrite,      // writing the list out fails (as on a full disk)
  ListClose,      // closing the list file reports a failure (the descriptor is still released)
  Pause,          // true skips the pause
};

// Called at each point before the real call (for ListClose, after the descriptor is released);
// true makes the call fail. A hook may also act on the world (truncate the input, switch the
// locale) or throw, as a failing allocation inside the call would.
using Hook = std::function<bool(Point)>;

// Installs the hook for this process; an empty one removes it.
void SetHook(Hook hook);
bool Inject(Point point);

}  // namespace fenmark::platform::fault

#define FENMARK_FAULT(point) \
  (::fenmark::platform::fault::Inject(::fenmark::platform::fault::Point::point))

#else

#define FENMARK_FAULT(point) false

#endif

#include "platform/fault_injection.h"

#include <utility>

namespace fenmark::platform::fault {
namespace {

Hook& CurrentHook() {
  static Hook hook;
  return hook;
}

}  // namespace

void SetHook(Hook hook) { CurrentHook() = std::move(hook); }

bool Inject(Point point) {
  // A copy, so that a hook may replace itself.
  const Hook hook = CurrentHook();
  return hook ? hook(point) : false;
}

}  // namespace fenmark::platform::fault

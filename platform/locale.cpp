// LC_CTYPE save and switch, the same C runtime call on every platform.
#include <clocale>

#include "platform/platform.h"

namespace fenmark::platform {

std::string CurrentCtypeLocale() {
  const char* name = std::setlocale(LC_CTYPE, nullptr);
  return name != nullptr ? std::string(name) : std::string();
}

bool SetCtypeLocale(const std::string& name) {
  // "" would mean "from the environment", never a saved name.
  if (name.empty()) return false;
  return std::setlocale(LC_CTYPE, name.c_str()) != nullptr;
}

}  // namespace fenmark::platform

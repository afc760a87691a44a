// What the tool tells its user on standard error.
#pragma once

#include <cstdio>
#include <string>

namespace fenmark::tool {

inline void Complain(const std::string& message) {
  std::fprintf(stderr, "fenmark: %s\n", message.c_str());
}

}  // namespace fenmark::tool

#pragma once
// The music tests' files: Unix paths from the environment as Wine reaches them (drive Z:).

#include <cstdlib>
#include <string>

namespace tessal::win32 {

inline std::string WinePath(const char* variable) {
  const char* p = std::getenv(variable);
  std::string s = p ? p : "";
  if (!s.empty() && s[0] == '/') s = "Z:" + s;
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

}  // namespace tessal::win32

#pragma once
// The two POSIX environment calls the shared core tests use, on the C runtime of Windows
// (forced into each of their files by tests/win32/CMakeLists.txt).

#include <stdlib.h>

inline int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }

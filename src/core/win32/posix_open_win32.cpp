/*
 * Opens a file by its UTF-8 path through the wide-character call, in binary mode so that line ends
 * arrive unchanged; a path that is not valid UTF-8 gives -1.
 */
#include "core/win32/posix_open.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

extern "C" int tessal_open_utf8(const char* path, int flags, ...) {
  // Length -1 makes the count include the terminating zero.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (n <= 0) return -1;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), n);
  // Read-only opens only: no mode argument is needed.
  return _wopen(wide.c_str(), flags | _O_BINARY);
}

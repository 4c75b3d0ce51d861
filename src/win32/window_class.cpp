/*
 * Registers a window class for the running module; a name that this module has already registered
 * is refused and gives false.
 */
#include "win32/window_class.h"

namespace tessal::win32 {

bool RegisterWindowClass(const wchar_t* name, WNDPROC proc, UINT style, HBRUSH background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = background;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0;
}

}  // namespace tessal::win32

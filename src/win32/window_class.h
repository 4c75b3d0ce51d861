#pragma once
// The window class each of the program's windows registers before it makes its window.

#include "win32/windows_api.h"

namespace tessal::win32 {

// Registers `name` with `proc` and the arrow cursor (hidden after /s by the start-up's
// ShowCursor(FALSE)); false when Windows refuses.
bool RegisterWindowClass(const wchar_t* name, WNDPROC proc, UINT style = 0,
                         HBRUSH background = nullptr);

}  // namespace tessal::win32

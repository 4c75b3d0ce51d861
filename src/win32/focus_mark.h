#pragma once
// The keyboard's place on a control whose look is fixed: a one-pixel dotted rectangle
// whose dots are black and white in turn, so one of the two stands out on any background.

#include "win32/windows_api.h"

namespace tessal::win32 {

// Round the rectangle whose last column and row are `right` and `bottom`.
void DrawFocusMark(HDC dc, int left, int top, int right, int bottom);

}  // namespace tessal::win32

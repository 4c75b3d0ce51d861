#include "win32/focus_mark.h"

namespace tessal::win32 {

void DrawFocusMark(HDC dc, int left, int top, int right, int bottom) {
  if (right < left || bottom < top) return;
  // One walk round the edge, so the colours alternate at the corners too.
  int step = 0;
  const auto dot = [&](int x, int y) { SetPixelV(dc, x, y, step++ % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0)); };
  for (int x = left; x <= right; ++x) dot(x, top);
  for (int y = top + 1; y <= bottom; ++y) dot(right, y);
  for (int x = right - 1; x >= left && bottom > top; --x) dot(x, bottom);
  for (int y = bottom - 1; y > top && right > left; --y) dot(left, y);
}

}  // namespace tessal::win32

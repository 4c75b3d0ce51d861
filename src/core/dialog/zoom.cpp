/*
 * Takes the pointer position once and reuses it as a zero-size rectangle, the start of the opening
 * animation and the end of the closing one. RememberPointer has to run before either zoom, which
 * reads CursorX and CursorY afresh through PointRect.
 */
#include "core/dialog/zoom.h"

#include <limits>

#include "core/settings/settings_file.h"

namespace tessal {

namespace {

bool Fits16(int v) {
  return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

ScreenRect PointRect(const TessalB& b) { return {b.CursorX, b.CursorY, b.CursorX, b.CursorY}; }

}  // namespace

void RememberPointer(TessalB& b, PointerQuery& pointer) {
  int x = 0, y = 0;
  if (!pointer.GetCursorPos(x, y)) {
    b.CursorX = 0;
    b.CursorY = 0;
    return;
  }
  if (Fits16(x)) b.CursorX = static_cast<int16_t>(x);
  if (Fits16(y)) b.CursorY = static_cast<int16_t>(y);
}

void ZoomOpen(TessalB& b, const void* window, WindowRectQuery& rects, RectAnimator& animator) {
  ScreenRect to;
  // With no window rectangle to be had, the animation is still requested, towards a default
  // ScreenRect.
  if (!rects.GetWindowRect(window, to)) to = {};
  animator.DrawAnimatedRects(window, IDANI_CAPTION, PointRect(b), to);
}

void ZoomClose(TessalB& b, const void* window, WindowRectQuery& rects, RectAnimator& animator) {
  ScreenRect from;
  if (!rects.GetWindowRect(window, from)) from = {};
  animator.DrawAnimatedRects(window, IDANI_CAPTION, from, PointRect(b));
}

}  // namespace tessal

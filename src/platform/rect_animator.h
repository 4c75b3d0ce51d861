#pragma once
// DrawAnimatedRects and GetWindowRect: the dialog's zoom outline and the frames it runs between.

#include <cstdint>

namespace tessal {

inline constexpr int IDANI_CAPTION = 3;

// A rectangle in screen pixels: left, top, right, bottom.
struct ScreenRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// DrawAnimatedRects: an outline that moves from one rectangle to another. Blocks until
// the animation has run; false when it could not be shown.
class RectAnimator {
 public:
  virtual ~RectAnimator() = default;
  virtual bool DrawAnimatedRects(const void* window, int animation, const ScreenRect& from,
                                 const ScreenRect& to) = 0;
};

// GetWindowRect of one of our own windows (the identity is its widget): its frame in
// screen pixels, false when there is no such window.
class WindowRectQuery {
 public:
  virtual ~WindowRectQuery() = default;
  virtual bool GetWindowRect(const void* window, ScreenRect& rect) = 0;
};

}  // namespace tessal

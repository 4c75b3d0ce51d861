#pragma once
#include <chrono>
#include <cstdint>

class QWidget;

namespace tessal {

class EventPump;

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

class QtWindowRectQuery final : public WindowRectQuery {
 public:
  bool GetWindowRect(const void* window, ScreenRect& rect) override;
};

// The outline is drawn on a frameless, click-through top-level window shaped to a
// thin frame, so whatever lies inside stays visible; it moves from the start to the end
// rectangle in about 200 ms. Timers and paints go on meanwhile; keyboard and mouse input
// that arrives during the animation is dropped, as no window takes input while it runs.
class OutlineRectAnimator final : public RectAnimator {
 public:
  explicit OutlineRectAnimator(EventPump& pump,
                               std::chrono::milliseconds duration = std::chrono::milliseconds(200));
  bool DrawAnimatedRects(const void* window, int animation, const ScreenRect& from,
                         const ScreenRect& to) override;

  // The rectangle shown at `fraction` (0 to 1) of the way.
  static ScreenRect Between(const ScreenRect& from, const ScreenRect& to, double fraction);

 private:
  EventPump& pump_;
  std::chrono::milliseconds duration_;
};

}  // namespace tessal

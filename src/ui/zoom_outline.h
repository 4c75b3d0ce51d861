#pragma once
// The zoom outline on Qt: QtWindowRectQuery and OutlineRectAnimator.

#include <chrono>

#include "platform/rect_animator.h"

namespace tessal {

class EventPump;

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

#pragma once
// FakeRects and FakeAnimator: a fixed window frame, and an animator that keeps its calls.

#include <vector>

#include "platform/rect_animator.h"

namespace tessal::test {

class FakeRects : public WindowRectQuery {
 public:
  bool GetWindowRect(const void*, ScreenRect& r) override {
    r = rect;
    return true;
  }
  ScreenRect rect{314, 113, 710, 540};
};

class FakeAnimator : public RectAnimator {
 public:
  struct Call {
    int kind;
    ScreenRect from, to;
  };
  bool DrawAnimatedRects(const void*, int kind, const ScreenRect& from, const ScreenRect& to) override {
    calls.push_back({kind, from, to});
    return true;
  }
  std::vector<Call> calls;
};

}  // namespace tessal::test

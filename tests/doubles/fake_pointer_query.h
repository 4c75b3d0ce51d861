#pragma once
// FakePointer: the pointer where the test puts it (GetCursorPos), over the window it names
// (WindowFromPoint).

#include "platform/pointer_query.h"

namespace tessal::test {

class FakePointer : public PointerQuery {
 public:
  bool GetCursorPos(int& x, int& y) override {
    x = px;
    y = py;
    return ok;
  }
  const void* WindowFromPoint(int, int) override { return under; }
  int px = 500, py = 300;
  bool ok = true;
  const void* under = nullptr;  // the window under every point
};

}  // namespace tessal::test

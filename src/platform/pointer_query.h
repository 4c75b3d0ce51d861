#pragma once
// PointerQuery: GetCursorPos and WindowFromPoint.

namespace tessal {

// GetCursorPos / WindowFromPoint: where the pointer is on the screen and which window
// lies under a point. A window's identity is the address of its widget; a child that
// has no window of its own (a label drawn on its parent) counts as its parent.
class PointerQuery {
 public:
  virtual ~PointerQuery() = default;
  // The pointer's position in screen pixels; false when it cannot be learnt.
  virtual bool GetCursorPos(int& x, int& y) = 0;
  // The identity of the window under the screen point (x, y), nullptr for none.
  virtual const void* WindowFromPoint(int x, int y) = 0;
};

}  // namespace tessal

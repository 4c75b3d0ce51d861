#pragma once
// CursorControl: ShowCursor.

namespace tessal {

// ShowCursor: FALSE hides the pointer over the program's windows (a blank cursor).
class CursorControl {
 public:
  virtual ~CursorControl() = default;
  // Returns the display counter as ShowCursor does (below 0: hidden).
  virtual int ShowCursor(bool show) = 0;
};

}  // namespace tessal

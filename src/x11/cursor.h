#pragma once
// X11Cursor: ShowCursor on X11, a blank cursor over the program's windows.
#include "platform/cursor.h"

namespace tessal {

// ShowCursor on Qt: the display counter starts at 0; below 0 the program's windows show
// a blank cursor. The change is applied once a QGuiApplication exists (Apply).
class X11Cursor : public CursorControl {
 public:
  int ShowCursor(bool show) override;
  // Brings the application's cursor in line with the counter; call after the
  // QGuiApplication has been created.
  void Apply();
  int Counter() const { return counter_; }

 private:
  int counter_ = 0;
  bool blank_ = false;
};

}  // namespace tessal

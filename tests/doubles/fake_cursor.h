#pragma once
// FakeCursor: CursorControl that logs every ShowCursor.

#include "doubles/log.h"
#include "platform/cursor.h"

namespace tessal::test {

class FakeCursor : public CursorControl {
 public:
  explicit FakeCursor(Log& log) : log_(log) {}
  int ShowCursor(bool show) override {
    log_.push_back(show ? "ShowCursor TRUE" : "ShowCursor FALSE");
    return show ? 0 : -1;
  }

 private:
  Log& log_;
};

}  // namespace tessal::test

#pragma once
// X11FocusReturn: the X input focus given back to the window that had it before one of
// our windows took it. When our window goes, the server hands the focus to the root, and
// some window managers (icewm, xfwm4) leave it there: the next keys reach nobody.

#include <cstdint>

namespace tessal {

class X11FocusReturn {
 public:
  // Remembers which window holds the focus now (on Qt's X connection; nothing off X11).
  X11FocusReturn();

  // Gives the focus back when it is on `ours`, on the root or on nothing; a focus another
  // program moved elsewhere meanwhile is left where it is.
  void GiveBack(uint32_t ours) const;

 private:
  bool known_ = false;
  uint32_t focus_ = 0;
  uint8_t revertTo_ = 0;
};

}  // namespace tessal

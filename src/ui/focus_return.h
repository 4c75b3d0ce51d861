#pragma once
// Gives the keyboard focus back to a window and the control that had it once a modal
// window opened over it has closed. A window manager does this for its own; without
// one the X server hands the focus to the root window, where keys reach nobody.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace tessal {

class FocusReturn {
 public:
  // Remembers `owner`'s window and the control in it that has the focus now.
  explicit FocusReturn(QWidget* owner);
  // Activates that window again and gives the focus back to that control.
  ~FocusReturn();
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> focus_;
};

}  // namespace tessal

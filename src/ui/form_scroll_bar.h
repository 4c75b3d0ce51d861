#pragma once
// A horizontal scroll bar as forms have it: small and large change 1 unless set, a Tab
// stop, and the keys of a window-system scroll bar (Left/Up and PageUp towards the
// minimum, Right/Down and PageDown towards the maximum, Home and End to the ends).

#include <QtWidgets/QScrollBar>

namespace tessal {

class FormScrollBar : public QScrollBar {
 public:
  explicit FormScrollBar(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tessal

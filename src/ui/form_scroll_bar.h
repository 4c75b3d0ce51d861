#pragma once
// A horizontal scroll bar as forms have it: small and large change 1 unless set, a Tab
// stop, and the keys of a window-system scroll bar (Left/Up and PageUp towards the
// minimum, Right/Down and PageDown towards the maximum, Home and End to the ends). With
// the focus its thumb carries a focus frame, so the keyboard's place shows.

#include <QtWidgets/QScrollBar>

namespace tessal {

class FormScrollBar : public QScrollBar {
 public:
  explicit FormScrollBar(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tessal

#pragma once
// A horizontal scroll bar as forms have it: small and large change 1 unless set, a Tab
// stop, and the keys of a window-system scroll bar (Left/Up and PageUp towards the
// minimum, Right/Down and PageDown towards the maximum, Home and End to the ends). With
// the focus its thumb carries a focus frame, so the keyboard's place shows. Its thumb
// has the window system's length, not the toolkit style's.

#include <QtWidgets/QScrollBar>

namespace tessal {

class FormScrollBar : public QScrollBar {
 public:
  explicit FormScrollBar(QWidget* parent);
  // A window-system scroll bar's thumb as drawn (the system metric at 96 dpi), logical
  // pixels, however small a share of the range one step is.
  static constexpr int kThumbLength = 17;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tessal

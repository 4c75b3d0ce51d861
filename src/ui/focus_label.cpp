#include "ui/focus_label.h"

#include <QtGui/QPainter>

#include "ui/focus_mark.h"

namespace tessal {

FocusLabel::FocusLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setFocusPolicy(Qt::NoFocus);
}

void FocusLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QPainter p(this);
  DrawFocusMark(p, rect());
}

}  // namespace tessal

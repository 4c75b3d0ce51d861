/*
 * Paints the focus mark over the label's ordinary drawing and tells assistive technology when the
 * checked state changes.
 */
#include "ui/focus_label.h"

#include <QtGui/QAccessible>
#include <QtGui/QPainter>

#include "ui/focus_mark.h"

namespace tessal {

FocusLabel::FocusLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setFocusPolicy(Qt::NoFocus);
}

void FocusLabel::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  // The event says only which state changed, not its new value, so checked_ has to be set before
  // it goes out.
  if (QAccessible::isActive()) {
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
  }
}

void FocusLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QPainter p(this);
  DrawFocusMark(p, rect());
}

}  // namespace tessal

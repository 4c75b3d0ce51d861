#include "ui/key_preview.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

namespace tessal {

KeyPreview::KeyPreview(QWidget& form, std::function<bool(const QKeyEvent&)> onKeyDown)
    : form_(form), onKeyDown_(std::move(onKeyDown)) {
  // On the application, so a key aimed at a child is seen before the child's own handler.
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(watched);
  if (w != &form_ && !form_.isAncestorOf(w)) return false;
  return onKeyDown_ && onKeyDown_(static_cast<const QKeyEvent&>(*event));
}

}  // namespace tessal

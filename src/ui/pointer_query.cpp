#include "ui/pointer_query.h"

#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace tessal {

bool QtPointerQuery::GetCursorPos(int& x, int& y) {
  const QPoint p = QCursor::pos();
  x = p.x();
  y = p.y();
  return true;
}

const void* QtPointerQuery::WindowFromPoint(int x, int y) {
  QWidget* w = QApplication::widgetAt(QPoint(x, y));
  // widgetAt already passes over mouse-transparent children; climb out of any that
  // were reached another way.
  while (w && !w->isWindow() && w->testAttribute(Qt::WA_TransparentForMouseEvents))
    w = w->parentWidget();
  return IdentityOf(w);
}

}  // namespace tessal

#include "x11/cursor.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

namespace tessal {

int X11Cursor::ShowCursor(bool show) {
  counter_ += show ? 1 : -1;
  Apply();
  return counter_;
}

void X11Cursor::Apply() {
  // Only a GUI application has a cursor (the Wayland saver runs on a QCoreApplication).
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  const bool hide = counter_ < 0;
  if (hide && !blank_) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    blank_ = true;
  } else if (!hide && blank_) {
    QGuiApplication::restoreOverrideCursor();
    blank_ = false;
  }
}

}  // namespace tessal

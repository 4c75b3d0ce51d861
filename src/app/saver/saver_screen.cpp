#include "app/saver/saver_screen.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

namespace tessal {

namespace {
QScreen* Primary() { return QGuiApplication::primaryScreen(); }
}  // namespace

QRect QtSaverScreen::Geometry() const {
  const QScreen* s = Primary();
  return s ? s->geometry() : QRect(0, 0, 640, 480);
}

double QtSaverScreen::DevicePixelRatio() const {
  const QScreen* s = Primary();
  return s ? s->devicePixelRatio() : 1.0;
}

double QtSaverScreen::LogicalDpiX() const {
  const QScreen* s = Primary();
  return s ? s->logicalDotsPerInchX() : 96.0;
}

double QtSaverScreen::LogicalDpiY() const {
  const QScreen* s = Primary();
  return s ? s->logicalDotsPerInchY() : 96.0;
}

double QtSaverScreen::RefreshRate() const {
  const QScreen* s = Primary();
  return s ? s->refreshRate() : 0.0;
}

QImage QtSaverScreen::Photograph(int width, int height) {
  QScreen* s = Primary();
  if (!s) return {};
  // Window 0 is the root window; the rectangle is in logical pixels of the screen.
  const double ratio = s->devicePixelRatio();
  const QPixmap shot = s->grabWindow(0, 0, 0, static_cast<int>(width / ratio),
                                     static_cast<int>(height / ratio));
  if (shot.isNull()) return {};
  return shot.toImage();
}

}  // namespace tessal

#include "app/saver/saver_screen.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

#include <cmath>

#include "x11/monitors.h"

namespace tessal {

namespace {
QScreen* Primary() { return QGuiApplication::primaryScreen(); }
}  // namespace

QtSaverScreen::QtSaverScreen() {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) watch_ = X11MonitorWatch::Open();
}

QtSaverScreen::~QtSaverScreen() = default;

QRect QtSaverScreen::Geometry() const {
  const QScreen* s = Primary();
  if (!s) return QRect(0, 0, 640, 480);
  if (watch_) {
    // The whole X screen, also where no monitor shows it (an L-shaped desktop).
    const X11Monitor whole = watch_->Screen();
    const double ratio = s->devicePixelRatio() > 0 ? s->devicePixelRatio() : 1.0;
    if (whole.width > 0 && whole.height > 0)
      return QRect(0, 0, static_cast<int>(std::lround(whole.width / ratio)),
                   static_cast<int>(std::lround(whole.height / ratio)));
  }
  return s->geometry();
}

std::vector<Monitor> QtSaverScreen::Monitors() const {
  std::vector<Monitor> out;
  if (!watch_) return out;
  for (const X11Monitor& m : watch_->Monitors())
    out.push_back({PixelRect{m.x, m.y, m.width, m.height}, m.primary});
  return out;
}

bool QtSaverScreen::MonitorsChanged() { return watch_ && watch_->Changed(); }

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
  // Window 0 is the root window, its rectangle counted from this screen's top left and
  // in its logical pixels: the desktop's top left lies at minus the screen's position.
  const double ratio = s->devicePixelRatio();
  const QPoint at = s->geometry().topLeft();
  const QPixmap shot = s->grabWindow(0, -at.x(), -at.y(), static_cast<int>(width / ratio),
                                     static_cast<int>(height / ratio));
  if (shot.isNull()) return {};
  return shot.toImage();
}

}  // namespace tessal

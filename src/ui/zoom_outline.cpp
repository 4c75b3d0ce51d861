#include "ui/zoom_outline.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <cmath>

#include "ui/event_pump.h"
#include "x11/frame_extents.h"

namespace tessal {

namespace {

// Before a top-level window is first shown, the toolkit knows neither its frame nor
// where the window manager will put it: its position is the frame's, and the frame is
// what the window manager has stated for it (nothing without one).
QRect FrameBeforeShow(const QWidget& w) {
  // The native window holds the latest place asked for; the widget may not have it yet.
  QRect g(w.windowHandle() ? w.windowHandle()->framePosition() : w.pos(), w.size());
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !w.internalWinId()) return g;
  if (const auto f = ReadFrameExtents(x11->connection(), static_cast<xcb_window_t>(w.internalWinId())))
    g.setSize(g.size() + QSize(f->left + f->right, f->top + f->bottom));
  return g;
}

}  // namespace

bool QtWindowRectQuery::GetWindowRect(const void* window, ScreenRect& rect) {
  const auto* w = static_cast<const QWidget*>(window);
  if (!w) return false;
  const QRect g = !w->isWindow()   ? QRect(w->mapToGlobal(QPoint(0, 0)), w->size())
                  : w->isVisible() ? w->frameGeometry()
                                   : FrameBeforeShow(*w);
  rect = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  return true;
}

namespace {

constexpr int kLine = 2;  // outline thickness, pixels

class OutlineWindow final : public QWidget {
 public:
  OutlineWindow()
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                             Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }
  void Place(const ScreenRect& r) {
    const int w = std::max(1, r.right - r.left), h = std::max(1, r.bottom - r.top);
    setGeometry(r.left, r.top, w, h);
    QRegion ring(0, 0, w, h);
    if (w > 2 * kLine && h > 2 * kLine) ring -= QRegion(kLine, kLine, w - 2 * kLine, h - 2 * kLine);
    setMask(ring);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    p.setPen(QColor(255, 255, 255));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

// The animation holds the thread as the window system's own effect does: timers and
// paints go on, but input that arrives meanwhile reaches no window, so a click on a
// closing dialog is not handled inside its close.
class InputHold final : public QObject {
 public:
  InputHold() { QCoreApplication::instance()->installEventFilter(this); }
  ~InputHold() override { QCoreApplication::instance()->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

OutlineRectAnimator::OutlineRectAnimator(EventPump& pump, std::chrono::milliseconds duration)
    : pump_(pump), duration_(duration) {}

ScreenRect OutlineRectAnimator::Between(const ScreenRect& from, const ScreenRect& to,
                                        double fraction) {
  const auto mix = [fraction](int32_t a, int32_t b) {
    return static_cast<int32_t>(std::lround(a + (static_cast<double>(b) - a) * fraction));
  };
  return {mix(from.left, to.left), mix(from.top, to.top), mix(from.right, to.right),
          mix(from.bottom, to.bottom)};
}

bool OutlineRectAnimator::DrawAnimatedRects(const void*, int, const ScreenRect& from,
                                            const ScreenRect& to) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen") || !QGuiApplication::primaryScreen())
    return false;
  using Clock = EventPump::Clock;
  const InputHold hold;
  OutlineWindow outline;
  outline.Place(from);
  outline.show();
  const auto start = Clock::now();
  const auto end = start + duration_;
  // About 60 steps a second; each step waits while the event loop runs.
  const auto step = std::chrono::milliseconds(16);
  for (auto now = Clock::now(); now < end; now = Clock::now()) {
    const double f = std::chrono::duration<double>(now - start) / duration_;
    outline.Place(Between(from, to, std::min(1.0, f)));
    outline.repaint();
    pump_.PumpUntil(std::min(end, now + step), [] { return true; });
  }
  // The last step lands on the end rectangle itself.
  outline.Place(to);
  outline.repaint();
  pump_.DoEvents();
  outline.hide();
  pump_.DoEvents();
  return true;
}

}  // namespace tessal

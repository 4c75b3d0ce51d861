/*
 * Draws the focus rectangle dot by dot in one clockwise walk, with a single step counter running
 * through all four edges.
 */
#include "ui/focus_mark.h"

#include <QtCore/QRect>
#include <QtGui/QPainter>

namespace tessal {

void DrawFocusMark(QPainter& painter, const QRect& rect) {
  if (rect.width() < 1 || rect.height() < 1) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  const auto dot = [&](int x, int y, int step) {
    painter.setPen(step % 2 == 0 ? Qt::black : Qt::white);
    painter.drawPoint(x, y);
  };
  // One walk round the edge, so the colours alternate at the corners too.
  int step = 0;
  // Each later edge skips the corner already drawn, and the extra guards keep a rectangle one
  // pixel high or wide from being walked twice. A 3 by 3 rectangle takes 3 + 2 + 2 + 1 = 8 dots.
  for (int x = rect.left(); x <= rect.right(); ++x) dot(x, rect.top(), step++);
  for (int y = rect.top() + 1; y <= rect.bottom(); ++y) dot(rect.right(), y, step++);
  for (int x = rect.right() - 1; x >= rect.left() && rect.bottom() > rect.top(); --x)
    dot(x, rect.bottom(), step++);
  for (int y = rect.bottom() - 1; y > rect.top() && rect.right() > rect.left(); --y)
    dot(rect.left(), y, step++);
  painter.restore();
}

}  // namespace tessal

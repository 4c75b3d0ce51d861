/*
 * Paints a path by hand on one line, cutting it afresh to the label's width at each paint, while
 * text() stays whole for the tool tip.
 */
#include "ui/path_label.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QToolTip>

namespace tessal {

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWordWrap(false);
}

QString PathLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideLeft, contentsRect().width());
}

bool PathLabel::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    // The tip follows the text, whichever way the text was set.
    const auto* help = static_cast<QHelpEvent*>(e);
    if (text().isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), text(), this);
    return true;
  }
  return QLabel::event(e);
}

void PathLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, ShownText());
  p.setPen(Qt::black);
  // A one-pixel pen draws a rectangle one wider and higher than its size: 100 wide becomes 99, so
  // the right edge lands on column 99.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace tessal

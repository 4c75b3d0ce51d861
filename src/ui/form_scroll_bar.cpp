#include "ui/form_scroll_bar.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleOptionFocusRect>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QStylePainter>

namespace tessal {

namespace {

// The application's style, with the thumb at the window system's length: a form's
// pixels are logical pixels, so the 96-dpi length scales with the form.
class FormScrollBarStyle final : public QProxyStyle {
 public:
  FormScrollBarStyle() : QProxyStyle() {}
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_ScrollBarSliderMin) {
      // Fusion draws the thumb's outline one pixel past the far end of its rectangle.
      const bool overhang = baseStyle()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) == 0;
      return FormScrollBar::kThumbLength - (overhang ? 1 : 0);
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

FormScrollBar::FormScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
  setSingleStep(1);
  setPageStep(1);
  setFocusPolicy(Qt::StrongFocus);
  auto* thumbStyle = new FormScrollBarStyle;
  thumbStyle->setParent(this);
  setStyle(thumbStyle);
}

void FormScrollBar::keyPressEvent(QKeyEvent* event) {
  // Qt's scroll bar inverts its keys (Left adds on a horizontal bar): take them here.
  SliderAction action = SliderNoAction;
  switch (event->key()) {
    case Qt::Key_Left: case Qt::Key_Up: action = SliderSingleStepSub; break;
    case Qt::Key_Right: case Qt::Key_Down: action = SliderSingleStepAdd; break;
    case Qt::Key_PageUp: action = SliderPageStepSub; break;
    case Qt::Key_PageDown: action = SliderPageStepAdd; break;
    case Qt::Key_Home: action = SliderToMinimum; break;
    case Qt::Key_End: action = SliderToMaximum; break;
    default: QScrollBar::keyPressEvent(event); return;
  }
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    QScrollBar::keyPressEvent(event);
    return;
  }
  triggerAction(action);
  event->accept();
}

void FormScrollBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  if (!hasFocus()) return;
  QStyleOptionSlider bar;
  initStyleOption(&bar);
  QStyleOptionFocusRect focus;
  focus.initFrom(this);
  focus.rect = style()->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider, this)
                   .adjusted(2, 2, -2, -2);
  QStylePainter p(this);
  p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

}  // namespace tessal

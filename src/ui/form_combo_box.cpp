#include "ui/form_combo_box.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleOptionComboBox>

#include <algorithm>

namespace tessal {

namespace {

// The application's style with the combo box's arrow button cut to a scroll bar's width
// and the text field widened into what it gives up.
class NarrowArrowStyle final : public QProxyStyle {
 public:
  QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                       const QWidget* w) const override {
    QRect r = QProxyStyle::subControlRect(cc, opt, sc, w);
    if (cc != CC_ComboBox || (sc != SC_ComboBoxArrow && sc != SC_ComboBoxEditField)) return r;
    const QRect arrow = QProxyStyle::subControlRect(cc, opt, SC_ComboBoxArrow, w);
    const int narrow = std::min(arrow.width(), pixelMetric(PM_ScrollBarExtent, opt, w));
    const int arrowLeft = arrow.right() + 1 - narrow;
    if (sc == SC_ComboBoxArrow) return QRect(arrowLeft, arrow.top(), narrow, arrow.height());
    if (r.right() < arrowLeft - 1) r.setRight(arrowLeft - 1);
    return r;
  }
};

}  // namespace

FormComboBox::FormComboBox(QWidget* parent) : QComboBox(parent) {
  auto* style = new NarrowArrowStyle;
  style->setParent(this);  // a widget does not own its style
  setStyle(style);
}

int FormComboBox::ListWidth() const {
  const QAbstractItemView* list = view();
  int widest = 0;
  const QFontMetrics metrics(list->font());
  for (int i = 0; i < count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
  const int frame = 2 * list->frameWidth();
  const int scrollBar = count() > maxVisibleItems()
                            ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list)
                            : 0;
  // The item's own margins, as the list draws them.
  const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
  return widest + margins + frame + scrollBar + 4;
}

void FormComboBox::showPopup() {
  view()->setMinimumWidth(std::max(width(), ListWidth()));
  QComboBox::showPopup();
}

}  // namespace tessal

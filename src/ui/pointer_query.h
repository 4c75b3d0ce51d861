#pragma once
// QtPointerQuery: GetCursorPos and WindowFromPoint on Qt.
#include "platform/pointer_query.h"

class QWidget;

namespace tessal {

// The pointer through Qt: QCursor::pos for the position, QApplication::widgetAt for the
// widget under a point. Widgets that let the mouse through (Qt::WA_TransparentForMouseEvents,
// as a caption label drawn on its button) are not windows: the point belongs to the widget
// beneath them.
class QtPointerQuery final : public PointerQuery {
 public:
  bool GetCursorPos(int& x, int& y) override;
  const void* WindowFromPoint(int x, int y) override;

  // The identity WindowFromPoint gives for a widget.
  static const void* IdentityOf(const QWidget* widget) { return widget; }
};

}  // namespace tessal

/*
 * Restores the focus from the destructor, so an instance has to be created before the modal window
 * takes the focus.
 */
#include "ui/focus_return.h"

namespace tessal {

FocusReturn::FocusReturn(QWidget* owner)
    : window_(owner ? owner->window() : nullptr), focus_(window_ ? window_->focusWidget() : nullptr) {}

FocusReturn::~FocusReturn() {
  // Either pointer reads null if its widget was deleted meanwhile.
  if (!window_ || !window_->isVisible()) return;
  window_->activateWindow();
  if (focus_ && focus_->window() == window_) focus_->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace tessal

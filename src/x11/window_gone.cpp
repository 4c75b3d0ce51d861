/*
 * Runs a callback when the X server reports one particular window destroyed. The constructor hooks
 * the object into Qt's native event stream and the destructor unhooks it, so an application object
 * must already exist at construction for anything to be seen.
 */
#include "x11/window_gone.h"

#include <xcb/xcb.h>

#include <QtCore/QCoreApplication>

namespace tessal {

X11WindowGone::X11WindowGone(uint32_t window, std::function<void()> gone)
    : window_(window), gone_(std::move(gone)) {
  if (auto* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

X11WindowGone::~X11WindowGone() {
  // The application may already be gone when this runs, hence the null test.
  if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool X11WindowGone::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
  // The top bit marks events sent by another client; masking it turns 0x91 into 0x11, which is
  // XCB_DESTROY_NOTIFY.
  const auto* e = static_cast<const xcb_generic_event_t*>(message);
  // Qt selects structure events on its own windows, so their destruction is reported.
  if ((e->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
  const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
  if (destroyed->window != window_ || !gone_) return false;
  // False is returned even after a match, so Qt still handles the event itself.
  gone_();
  return false;
}

}  // namespace tessal

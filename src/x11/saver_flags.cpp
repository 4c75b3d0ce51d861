#include "x11/saver_flags.h"

#include <xcb/xcb.h>

#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>

#include "x11/xcb_reply.h"

namespace tessal {


X11SaverFlags::X11SaverFlags(ConnectionSource connection) : connection_(std::move(connection)) {}

xcb_connection_t* X11SaverFlags::QtConnection() {
  // The Wayland saver runs on a plain QCoreApplication: no X connection there.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

bool X11SaverFlags::SystemParametersInfoA(uint32_t action, int32_t uiParam, void*, uint32_t) {
  switch (action) {
    case SPI_SETSCREENSAVERRUNNING:
      running_ = uiParam != 0;
      if (running_) ResetServerSaver();
      if (!running_) Release();
      return true;
    case SPI_SETSCREENSAVEACTIVE:
      screenSaveActive_ = uiParam != 0;
      return true;
    default:
      return false;
  }
}

void X11SaverFlags::SaverWindowShown(uint32_t windowId) {
  window_ = windowId;
  ResetServerSaver();
  TryGrab();
}

void X11SaverFlags::KeepSaverGrab() {
  ResetServerSaver();
  if (!Grabbed()) TryGrab();
}

// The server's own saver would blank the screen over ours (xss-lock starts us the moment
// it comes on): a reset turns it off and starts its time-out again, as input does. Its
// settings stay as the user made them.
void X11SaverFlags::ResetServerSaver() {
  // A saver runs, or its window shows without the flag (the saver tried out).
  if (!running_ && window_ == 0) return;
  xcb_connection_t* c = connection_ ? connection_() : nullptr;
  if (!c || xcb_connection_has_error(c)) return;
  xcb_force_screen_saver(c, XCB_SCREEN_SAVER_RESET);
  xcb_flush(c);
}

// One attempt at whichever grab is not yet held. A window not yet viewable, or another
// program's grab (a menu held open, a screen locker), refuses it for now; the saver's
// ticks try again.
void X11SaverFlags::TryGrab() {
  if (!running_ || window_ == 0) return;
  xcb_connection_t* c = connection_ ? connection_() : nullptr;
  if (!c || xcb_connection_has_error(c)) return;
  xcb_grab_keyboard_cookie_t kc{};
  xcb_grab_pointer_cookie_t pc{};
  if (!keyboardGrabbed_)
    kc = xcb_grab_keyboard(c, 0, window_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                           XCB_GRAB_MODE_ASYNC);
  if (!pointerGrabbed_)
    pc = xcb_grab_pointer(c, 0, window_,
                          XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                              XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                              XCB_EVENT_MASK_POINTER_MOTION,
                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                          XCB_CURRENT_TIME);
  if (!keyboardGrabbed_) {
    const XcbReply<xcb_grab_keyboard_reply_t> r(xcb_grab_keyboard_reply(c, kc, nullptr));
    keyboardGrabbed_ = r && r->status == XCB_GRAB_STATUS_SUCCESS;
  }
  if (!pointerGrabbed_) {
    const XcbReply<xcb_grab_pointer_reply_t> r(xcb_grab_pointer_reply(c, pc, nullptr));
    pointerGrabbed_ = r && r->status == XCB_GRAB_STATUS_SUCCESS;
  }
}

void X11SaverFlags::Release() {
  if (!keyboardGrabbed_ && !pointerGrabbed_) return;
  xcb_connection_t* c = connection_ ? connection_() : nullptr;
  if (c && !xcb_connection_has_error(c)) {
    if (keyboardGrabbed_) xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    if (pointerGrabbed_) xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_flush(c);
  }
  keyboardGrabbed_ = pointerGrabbed_ = false;
}

}  // namespace tessal

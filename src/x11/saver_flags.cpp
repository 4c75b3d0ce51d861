#include "x11/saver_flags.h"

#include <xcb/xcb.h>

#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <atomic>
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

namespace {
std::atomic<uint32_t> shownWindow{0};
}  // namespace

void X11SaverFlags::TakeDownAtEnd(xcb_connection_t* c) {
  const uint32_t w = shownWindow.exchange(0);
  if (!c || w == 0 || xcb_connection_has_error(c)) return;
  xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
  xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
  xcb_destroy_window(c, w);
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void X11SaverFlags::SaverWindowShown(uint32_t windowId) {
  window_ = windowId;
  shownWindow = windowId;
  ResetServerSaver();
  TryGrab();
}

// Another client can unmap the window (xdotool windowunmap) and map it again: the
// server then drops both grabs without telling us, and anyone may take them. So the
// window is mapped again if it is not, and the grabs are asked for on every tick even
// while held: asking again for a grab this client holds on the same window succeeds
// quietly, and one another client has taken since fails and is tried for again.
void X11SaverFlags::KeepSaverGrab() {
  ResetServerSaver();
  if (window_ == 0) return;
  xcb_connection_t* c = connection_ ? connection_() : nullptr;
  if (!c || xcb_connection_has_error(c)) return;
  const XcbReply<xcb_get_window_attributes_reply_t> a(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window_), nullptr));
  if (!a) return;
  if (a->map_state != XCB_MAP_STATE_VIEWABLE) {
    keyboardGrabbed_ = pointerGrabbed_ = false;
    if (a->map_state == XCB_MAP_STATE_UNMAPPED) {
      const uint32_t above = XCB_STACK_MODE_ABOVE;
      xcb_map_window(c, window_);
      xcb_configure_window(c, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
      xcb_flush(c);
    }
    return;  // grabbed on a later tick, once the window shows
  }
  keyboardGrabbed_ = pointerGrabbed_ = false;
  TryGrab();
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

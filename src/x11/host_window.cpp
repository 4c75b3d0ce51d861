/*
 * Measures and watches a window of another program, and places one of our own windows inside it.
 * Questions about the foreign window go over a separate xcb connection, while style and parent
 * changes go through QWindow objects of this process. After Watch, a socket notifier and a
 * single-shot timer feed one event loop, DrainEvents, which reports size changes and ends the
 * watch through Gone. The notifier and timer need a running Qt event loop on this thread.
 */
#include "x11/host_window.h"

#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

#include <xcb/xcb.h>

#include "x11/xcb_reply.h"

namespace tessal {

namespace {

// One of our own windows by its X id; never creates a native window on the way.
QWindow* OwnWindow(uint32_t id) {
  if (id == 0) return nullptr;
  for (QWindow* w : QGuiApplication::allWindows())
    if (w->handle() && static_cast<uint32_t>(w->winId()) == id) return w;
  return nullptr;
}

}  // namespace

X11HostWindows::X11HostWindows() {
  c_ = xcb_connect(nullptr, &screen_);
  // xcb_connect returns an object even when it fails, and that object must still be released.
  // Setting c_ to null afterwards leaves one test for "no display" in the other methods.
  if (c_ && xcb_connection_has_error(c_)) {
    xcb_disconnect(c_);
    c_ = nullptr;
  }
}

X11HostWindows::~X11HostWindows() {
  // The notifier watches the connection's file descriptor, so it has to go before xcb_disconnect
  // closes that descriptor.
  notifier_.reset();
  unmapTimer_.reset();
  if (c_) xcb_disconnect(c_);
}

bool X11HostWindows::Connected() const { return c_ != nullptr; }

std::optional<WindowRect> X11HostWindows::GetWindowRect(uint32_t window) {
  if (!c_ || window == 0) return std::nullopt;
  const auto g = XcbAsk(xcb_get_geometry_reply, c_, xcb_get_geometry(c_, window));
  if (!g) return std::nullopt;
  // A pixmap id answers GetGeometry too; only a window has attributes.
  if (!XcbAsk(xcb_get_window_attributes_reply, c_, xcb_get_window_attributes(c_, window)))
    return std::nullopt;
  WindowRect r;
  // The window's own origin is translated to root coordinates: an origin at (100, 50) and a size
  // of 320 by 240 give right 420 and bottom 290. Without a reply, left and top stay 0.
  if (const auto t = XcbAsk(xcb_translate_coordinates_reply, c_,
                            xcb_translate_coordinates(c_, window, g->root, 0, 0))) {
    r.left = t->dst_x;
    r.top = t->dst_y;
  }
  r.right = r.left + g->width;
  r.bottom = r.top + g->height;
  // Waiting for the replies above may have read events into xcb's queue. The socket then has
  // nothing left to read and the notifier would not fire for them, so they are handled here.
  DrainEvents();
  return r;
}

std::string X11HostWindows::HostProblem(uint32_t window) {
  if (!c_) return "cannot be looked at (no X display)";
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
  xcb_window_t ourRoot = 0;
  for (int i = 0; it.rem; ++i, xcb_screen_next(&it)) {
    if (it.data->root == window) return "is a root window, not a preview area";
    if (i == screen_) ourRoot = it.data->root;
  }
  const auto tree = XcbAsk(xcb_query_tree_reply, c_, xcb_query_tree(c_, window));
  if (!tree) return "is not a window on this display";
  if (tree->root != ourRoot) return "is on another screen of the display";
  const auto attributes =
      XcbAsk(xcb_get_window_attributes_reply, c_, xcb_get_window_attributes(c_, window));
  if (!attributes) return "is not a window on this display";
  // An input-only window can hold no window that shows anything.
  if (attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) return "is an input-only window";
  return {};
}

uint32_t X11HostWindows::GetWindowLongA(uint32_t window, int32_t index) {
  QWindow* w = OwnWindow(window);
  if (!w || index != GWL_STYLE) return 0;
  // The word is built from Qt's state at each call, not stored: a visible frameless window without
  // parent or bypass flag gives WS_POPUP | WS_VISIBLE, 0x90000000.
  uint32_t style = (w->flags() & Qt::BypassWindowManagerHint) ? WS_CHILD : 0u;
  if (!w->parent() && (w->flags() & Qt::FramelessWindowHint)) style |= WS_POPUP;
  if (w->isVisible()) style |= WS_VISIBLE;
  return style;
}

void X11HostWindows::SetWindowLongA(uint32_t window, int32_t index, uint32_t value) {
  QWindow* w = OwnWindow(window);
  if (!w || index != GWL_STYLE) return;
  // Only the WS_CHILD bit has an effect; the other bits of `value` are ignored.
  w->setFlag(Qt::BypassWindowManagerHint, (value & WS_CHILD) != 0);
}

void X11HostWindows::SetParent(uint32_t child, uint32_t host) {
  QWindow* w = OwnWindow(child);
  if (!w) return;
  // Qt keeps the foreign window object alive as the child's parent.
  QWindow* parent = QWindow::fromWinId(host);
  if (parent) w->setParent(parent);
}

bool X11HostWindows::Watch(uint32_t host, std::function<void()> gone,
                           std::function<void(int32_t, int32_t)> resized) {
  if (!c_ || host == 0) return false;
  host_ = host;
  gone_ = std::move(gone);
  resized_ = std::move(resized);
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  if (XcbError(xcb_request_check(c_, xcb_change_window_attributes_checked(
          c_, host, XCB_CW_EVENT_MASK, &mask))))
    return false;
  // The size as it is now, so that only a change is reported; and a host that was
  // unmapped before the watch began is caught too.
  const XcbReply<xcb_get_geometry_reply_t> g(
      xcb_get_geometry_reply(c_, xcb_get_geometry(c_, host), nullptr));
  if (!g) return false;
  width_ = g->width;
  height_ = g->height;

  unmapTimer_ = std::make_unique<QTimer>();
  unmapTimer_->setSingleShot(true);
  unmapTimer_->setInterval(kUnmapGraceMs);
  QObject::connect(unmapTimer_.get(), &QTimer::timeout, [this] {
    if (!HostMapped()) Gone();
  });
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { DrainEvents(); });
  if (!HostMapped()) unmapTimer_->start();
  // Events that came in during the round trips above may already sit in xcb's queue, where the
  // notifier cannot see them.
  DrainEvents();
  return true;
}

bool X11HostWindows::HostMapped() {
  const XcbReply<xcb_get_window_attributes_reply_t> a(
      xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, host_), nullptr));
  // A host that is mapped under an unmapped ancestor is "unviewable" and still counts as mapped.
  // No reply counts as not mapped.
  return a && a->map_state != XCB_MAP_STATE_UNMAPPED;
}

void X11HostWindows::Gone() {
  if (ended_) return;
  // Set before the callback runs, so that a nested call cannot report the end twice and the loop
  // in DrainEvents stops.
  ended_ = true;
  if (notifier_) notifier_->setEnabled(false);
  if (unmapTimer_) unmapTimer_->stop();
  if (gone_) gone_();
}

void X11HostWindows::DrainEvents() {
  if (!c_ || !gone_) return;
  while (!ended_) {
    if (xcb_connection_has_error(c_)) {
      // The display went away: so did the host.
      Gone();
      return;
    }
    const XcbEvent event(xcb_poll_for_event(c_));
    if (!event) return;
    xcb_generic_event_t* e = event.get();
    // The top bit marks events sent by another client with SendEvent; masking it off treats both
    // kinds alike.
    switch (e->response_type & 0x7f) {
      case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window == host_) Gone();
        break;
      case XCB_UNMAP_NOTIFY:
        if (reinterpret_cast<xcb_unmap_notify_event_t*>(e)->window == host_ && unmapTimer_)
          unmapTimer_->start();
        break;
      case XCB_MAP_NOTIFY:
        if (reinterpret_cast<xcb_map_notify_event_t*>(e)->window == host_ && unmapTimer_)
          unmapTimer_->stop();
        break;
      case XCB_CONFIGURE_NOTIFY: {
        auto* ce = reinterpret_cast<xcb_configure_notify_event_t*>(e);
        // A mere move also sends this event, so the size is compared. It is stored before the
        // callback, because a callback that calls GetWindowRect enters DrainEvents again.
        if (ce->window == host_ && (ce->width != width_ || ce->height != height_)) {
          width_ = ce->width;
          height_ = ce->height;
          if (resized_) resized_(width_, height_);
        }
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace tessal

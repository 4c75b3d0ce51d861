/*
 * Adjusts X11 properties of Qt widgets over Qt's own xcb connection. Each function first asks for
 * Qt's X11 interface and gives up quietly when there is none, as on other platforms. Calling
 * winId() creates the native window if needed, so properties can be written before the first show.
 */
#include "x11/window_hints.h"

#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QtCore/QByteArray>
#include <QtWidgets/QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "x11/xcb_reply.h"

namespace tessal {

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
  const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

void SkipTaskbar(QWidget& window) {
  // Once a window is mapped, its state list is the window manager's to change, so writing the
  // property directly is only right beforehand.
  if (window.isVisible()) return;
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* c = x11->connection();
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
  const xcb_atom_t skipTaskbar = Atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
  const xcb_atom_t skipPager = Atom(c, "_NET_WM_STATE_SKIP_PAGER");
  if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE) return;
  // Keep whatever states are already set; Qt adds its own to the same list when mapping.
  std::vector<xcb_atom_t> atoms;
  auto cookie = xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64);
  if (const XcbReply<xcb_get_property_reply_t> reply{xcb_get_property_reply(c, cookie, nullptr)}) {
    const auto* a = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four, so 8 bytes give 2 atoms.
    atoms.assign(a, a + xcb_get_property_value_length(reply.get()) / 4);
  }
  // Atoms already present are not added twice, so repeated calls leave the list unchanged. The
  // pager hint is optional: if its atom is missing, the taskbar one is still set.
  for (xcb_atom_t wanted : {skipTaskbar, skipPager})
    if (wanted != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), wanted) == atoms.end())
      atoms.push_back(wanted);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(atoms.size()), atoms.data());
  // Qt's connection buffers requests; the flush sends this one now rather than with some later
  // traffic.
  xcb_flush(c);
}

void NameInUtf8(QWidget& window) {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* c = x11->connection();
  const auto id = static_cast<xcb_window_t>(window.winId());
  // A length of 0 fetches no text, as only the property's type matters here.
  auto cookie = xcb_get_property(c, 0, id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
  const XcbReply<xcb_get_property_reply_t> reply{xcb_get_property_reply(c, cookie, nullptr)};
  // Any type other than STRING means the name was stored in another encoding and is left alone. A
  // missing property, or a failed query, goes on to be written.
  if (reply && reply->type != XCB_ATOM_STRING && reply->type != XCB_ATOM_NONE) return;
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
  if (utf8 == XCB_ATOM_NONE) return;
  const QByteArray name = window.windowTitle().toUtf8();
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, utf8, 8,
                      static_cast<uint32_t>(name.size()), name.constData());
  xcb_flush(c);
}

std::optional<FrameExtents> WindowManagerFrame(QWidget& window) {
  // A window already on screen gets no answer, because the question only makes sense before the
  // first show.
  if (window.isVisible()) return std::nullopt;
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return std::nullopt;
  return RequestFrameExtents(x11->connection(), static_cast<xcb_window_t>(window.winId()),
                             std::chrono::milliseconds(500));
}

}  // namespace tessal

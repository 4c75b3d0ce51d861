#include "x11/frame_extents.h"

#include <cstdlib>
#include <cstring>
#include <thread>

namespace tessal {

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

xcb_window_t RootOf(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  const xcb_window_t root = g ? g->root : xcb_window_t{XCB_WINDOW_NONE};
  std::free(g);
  return root;
}

std::optional<xcb_window_t> WindowProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name) {
  auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, XCB_ATOM_WINDOW, 0, 1), nullptr);
  std::optional<xcb_window_t> value;
  if (r && r->type == XCB_ATOM_WINDOW && r->format == 32 && xcb_get_property_value_length(r) == 4)
    value = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
  std::free(r);
  return value;
}

// A window manager runs (its check window names itself) and lists `wanted` as supported.
bool WindowManagerSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted) {
  const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
  const auto wm = WindowProperty(c, root, check);
  if (!wm || WindowProperty(c, *wm, check) != wm) return false;
  const xcb_atom_t supported = Atom(c, "_NET_SUPPORTED");
  auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 1024),
                                   nullptr);
  bool found = false;
  if (r && r->format == 32) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    const int n = xcb_get_property_value_length(r) / 4;
    for (int i = 0; i < n && !found; ++i) found = atoms[i] == wanted;
  }
  std::free(r);
  return found;
}

}  // namespace

std::optional<FrameExtents> ReadFrameExtents(xcb_connection_t* c, xcb_window_t window) {
  if (!c || window == XCB_WINDOW_NONE) return std::nullopt;
  const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
  auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
                                   nullptr);
  std::optional<FrameExtents> value;
  if (r && r->type == XCB_ATOM_CARDINAL && r->format == 32 && xcb_get_property_value_length(r) == 16) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
    value = FrameExtents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                         static_cast<int>(v[3])};
  }
  std::free(r);
  return value;
}

std::optional<FrameExtents> RequestFrameExtents(xcb_connection_t* c, xcb_window_t window,
                                                std::chrono::milliseconds timeout) {
  if (!c || window == XCB_WINDOW_NONE) return std::nullopt;
  const xcb_window_t root = RootOf(c, window);
  const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  if (root == XCB_WINDOW_NONE || request == XCB_ATOM_NONE || !WindowManagerSupports(c, root, request))
    return std::nullopt;
  xcb_client_message_event_t e{};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = window;
  e.type = request;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&e));
  xcb_flush(c);
  // The answer is a property on the window; the toolkit owns the event queue, so look
  // at the property until it is there.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (auto extents = ReadFrameExtents(c, window)) return extents;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace tessal

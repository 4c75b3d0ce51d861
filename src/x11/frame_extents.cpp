/*
 * Finds the border sizes a window manager gives a window, over an xcb connection that the caller
 * supplies. The reading half takes one property from the window and accepts it only in the exact
 * shape expected. The asking half first makes sure that a live window manager supports the
 * request, sends it to the root window as a client message, then repeats the read until values
 * appear or the time is up. It blocks the calling thread meanwhile, and failures come back as an
 * empty optional.
 */
#include "x11/frame_extents.h"

#include <cstring>
#include <thread>

#include "x11/xcb_reply.h"

namespace tessal {

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  // The 0 (only_if_exists) makes the server create a name it does not know yet, so XCB_ATOM_NONE
  // comes back here only when no reply arrived.
  const auto reply = XcbAsk(xcb_intern_atom_reply, c,
                            xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t RootOf(xcb_connection_t* c, xcb_window_t window) {
  const auto g = XcbAsk(xcb_get_geometry_reply, c, xcb_get_geometry(c, window));
  return g ? g->root : xcb_window_t{XCB_WINDOW_NONE};
}

std::optional<xcb_window_t> WindowProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name) {
  const auto r = XcbAsk(xcb_get_property_reply, c,
                        xcb_get_property(c, 0, w, name, XCB_ATOM_WINDOW, 0, 1));
  // An absent property still gets a reply, with type none and no data, so type, format and length
  // are tested before four bytes are read as a window id.
  if (r && r->type == XCB_ATOM_WINDOW && r->format == 32 && xcb_get_property_value_length(r.get()) == 4)
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
  return std::nullopt;
}

// A window manager runs (its check window names itself: a stale property left by one
// that has gone names a window that is no more) and lists `wanted` as supported.
bool WindowManagerSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted) {
  const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
  const auto wm = WindowProperty(c, root, check);
  if (!wm || WindowProperty(c, *wm, check) != wm) return false;
  const auto r = XcbAsk(xcb_get_property_reply, c,
                        xcb_get_property(c, 0, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 1024));
  if (!r || r->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
  // The length is in bytes and an atom takes four, so 240 bytes hold 60 atoms; the request above
  // caps the list at 1024.
  const int n = xcb_get_property_value_length(r.get()) / 4;
  for (int i = 0; i < n; ++i)
    if (atoms[i] == wanted) return true;
  return false;
}

}  // namespace

std::optional<FrameExtents> ReadFrameExtents(xcb_connection_t* c, xcb_window_t window) {
  if (!c || window == XCB_WINDOW_NONE) return std::nullopt;
  const auto r = XcbAsk(xcb_get_property_reply, c,
                        xcb_get_property(c, 0, window, Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4));
  if (!r || r->type != XCB_ATOM_CARDINAL || r->format != 32 || xcb_get_property_value_length(r.get()) != 16)
    return std::nullopt;
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
  return FrameExtents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                      static_cast<int>(v[3])};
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
    // Tested after the read, so a timeout of zero still looks once; a sleep can carry the wait a
    // little past the deadline.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace tessal

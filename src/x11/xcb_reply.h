#pragma once
// XcbReply: what xcb hands over to be freed (replies, events, errors) owned by a unique_ptr,
// so no path leaks one or frees it twice. XcbAsk: a request's reply with its error dropped.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tessal {

struct XcbFree {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;
using XcbEvent = XcbReply<xcb_generic_event_t>;
using XcbError = XcbReply<xcb_generic_error_t>;

// The reply of `cookie` through its xcb_..._reply function, or null when the request failed;
// the error is freed here instead of going to the event queue.
template <typename Reply, typename Cookie>
XcbReply<Reply> XcbAsk(Reply* (*replyOf)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                       xcb_connection_t* c, Cookie cookie) {
  xcb_generic_error_t* error = nullptr;
  XcbReply<Reply> reply(replyOf(c, cookie, &error));
  XcbError drop(error);
  return reply;
}

// A round trip: everything sent before has been handled by the server.
inline void XcbSync(xcb_connection_t* c) {
  XcbReply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace tessal

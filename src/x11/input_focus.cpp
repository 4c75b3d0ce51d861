/*
 * Records the X input focus when constructed and later puts it back on request, using Qt's own
 * connection both times. The object must therefore be created before our window takes the focus;
 * if the first query failed, GiveBack does nothing.
 */
#include "x11/input_focus.h"

#include <xcb/xcb.h>

#include "x11/saver_flags.h"
#include "x11/xcb_reply.h"

namespace tessal {

X11FocusReturn::X11FocusReturn() {
  xcb_connection_t* c = X11SaverFlags::QtConnection();
  if (!c || xcb_connection_has_error(c)) return;
  const auto r = XcbAsk(xcb_get_input_focus_reply, c, xcb_get_input_focus(c));
  if (!r) return;
  known_ = true;
  focus_ = r->focus;
  revertTo_ = r->revert_to;
}

void X11FocusReturn::GiveBack(uint32_t ours) const {
  xcb_connection_t* c = X11SaverFlags::QtConnection();
  if (!known_ || !c || xcb_connection_has_error(c)) return;
  const auto now = XcbAsk(xcb_get_input_focus_reply, c, xcb_get_input_focus(c));
  if (!now || now->focus == focus_) return;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  // Nobody else holds the focus in these four cases: our window, none, pointer root, or the root
  // of the first screen. With any other holder, GiveBack leaves without a request.
  const bool ownerless = now->focus == ours || now->focus == XCB_NONE ||
                         now->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
                         (screen && now->focus == screen->root);
  if (!ownerless) return;
  // The window may have gone meanwhile (or be unmapped): the server then refuses, and the
  // focus stays where it is.
  const XcbError refused(
      xcb_request_check(c, xcb_set_input_focus_checked(c, revertTo_, focus_, XCB_CURRENT_TIME)));
}

}  // namespace tessal
